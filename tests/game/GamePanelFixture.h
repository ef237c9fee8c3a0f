#pragma once
// A headless scene for the game panel: a "Canvas" holding the game panel (with its count
// label, settings group and template marker) and small stand-in views for the panels it
// hands over to, the UI and cache managers, and level templates written to a temporary
// resources root so the panel's asynchronous loads find them.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "LevelBuilder.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XUIRegister.h"
#include "game/play/XGamePanel.h"

namespace gametest {

// A panel that only records the context it was last entered with.
class FixtureView : public Corvel::XView {
public:
    void OnEnter(const std::shared_ptr<Corvel::XContext>& c) override {
        XView::OnEnter(c);
        lastContext = c;
    }
    std::shared_ptr<Corvel::XContext> lastContext;
};

// Records the events the panel sends as "Name" or "Name:argument".
struct PanelEvents {
    std::vector<std::string> events;
    void OnOpen(const Corvel::XEventParams&) { events.push_back("OpenIntro"); }
    void OnClose(const Corvel::XEventParams&) { events.push_back("CloseIntro"); }
    void OnChange(const Corvel::XEventParams& p) {
        events.push_back("ChangeLevel:" + std::to_string(p.GetArgv<int32_t>(0)));
    }
    void Listen() {
        auto& c = XGame::Controller();
        c.RegisterEvent("OpenIntro", Corvel::XEventHandler(this, &PanelEvents::OnOpen));
        c.RegisterEvent("CloseIntro", Corvel::XEventHandler(this, &PanelEvents::OnClose));
        c.RegisterEvent("ChangeLevel", Corvel::XEventHandler(this, &PanelEvents::OnChange));
    }
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

class GamePanelFixture : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        events.Listen();
        Corvel::XUIInfo::Clear();
        // Marker lifetimes run on real time; a still clock keeps them from depending on speed.
        world.GetTime().SetClock(std::make_shared<engine::ManualClock>());
        resources = dataDir / "resources";
        std::filesystem::create_directories(resources / "Level");
        engine::Resources::SetRoot(resources);

        XGame::Facade().RegisterManager<Corvel::XCacheManager>();
        auto& canvas = world.CreateObject("Canvas");
        world.CreateObject("EventSystem");
        auto& registerObject = world.CreateObject("UIRegister");
        registerObject.SetActive(false);
        auto& reg = registerObject.AddComponent<Corvel::XUIRegister>();

        auto& panelObject = world.CreateObject("GamePanel", &canvas.GetTransform());
        panelObject.SetActive(false);
        auto& label = world.CreateObject("LeftInfo", &panelObject.GetTransform());
        auto& setting = world.CreateObject("Setting", &panelObject.GetTransform());
        auto& click = world.CreateObject("Click", &panelObject.GetTransform());
        click.AddComponent<engine::Image>();
        panel = &panelObject.AddComponent<XGamePanel>();
        panel->m_leftInfo = engine::Ref<engine::Text>(&label.AddComponent<engine::Text>());
        panel->m_setting = engine::Ref<engine::GameObject>(&setting);
        panel->m_click = engine::Ref<XCircle>(&click.AddComponent<XCircle>());
        reg.m_views.emplace_back(panel);
        for (const char* name :
             {"SelectLevelPanel", "GameOverPanel", "EndingPanel", "StartPanel"}) {
            auto& object = world.CreateObject(name, &canvas.GetTransform());
            object.SetActive(false);
            others[name] = &object.AddComponent<FixtureView>();
            reg.m_views.emplace_back(others[name]);
        }
        registerObject.SetActive(true);
        ui = XGame::Facade().RegisterManager<Corvel::XUIManager>();
    }
    void TearDown() override {
        Corvel::XUIInfo::Clear();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    }

    // Level n: `pieces` pieces in one group above a wide ground.
    void WriteLevel(int n, int pieces = 1) {
        std::vector<json> list;
        for (int i = 0; i < pieces; ++i)
            list.push_back(Piece("p" + std::to_string(i), {{{static_cast<float>(i), 3, 0}}}));
        WriteTemplate(n, Map({Ground("ground", 0, 20), Group("g", "ground", list)}));
    }
    void WriteTemplate(int n, const json& root) {
        std::ofstream(resources / "Level" / ("Map" + std::to_string(n) + ".json")) << root.dump();
    }
    // Unlocks levels up to `last` the way play does.
    void UnlockTo(int last) {
        for (int level = 1; level < last; ++level) {
            Model().CurrentLevelID = level;
            Model().CompleteLevel();
        }
    }
    // Enters the panel on `level`, runs until its map is loaded, its first turn runs and the
    // map has slid into view (taps count from then on); the frames stepped.
    int EnterAndLoad(int level) {
        Model().CurrentLevelID = level;
        ui->Push("GamePanel");
        Frames(4);
        int frames = 4;
        for (; frames < 600 && panel->Map() && !panel->Map()->IsInView(); ++frames) Frames(1);
        return frames;
    }
    // A finger down on the play area.
    void Tap() { panel->OnPointerDown(engine::PointerEventData{}); }
    // The markers handed out so far, the template excluded.
    std::vector<XCircle*> Markers() {
        std::vector<XCircle*> out;
        for (auto* c : panel->GetGameObject().GetComponentsInChildren<XCircle>(true))
            if (c != panel->m_click.Get()) out.push_back(c);
        return out;
    }
    std::string TopView() const { return ui->UIContext()->Contexts().back()->Name(); }

    std::filesystem::path resources;
    XGamePanel* panel = nullptr;
    std::map<std::string, FixtureView*> others;
    Corvel::XUIManager* ui = nullptr;
    PanelEvents events;
};

}  // namespace gametest
