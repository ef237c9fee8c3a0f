/*
 * Drives the menu panels through a real UI manager and world, without a window, and checks the
 * panel stack, the events sent and the calls made to the services. A test unlocks levels, builds
 * the scene, pushes panels and then steps the world, because a push or a pop takes effect on a
 * later frame and not in the call. Recorders in place of analytics, ads and the game center write
 * to one shared list, and a bus log keeps the map events. The facade, the UI registry and the
 * resource root are global, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/Input.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/ImageFile.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/XBundle.h"
#include "framework/core/XContext.h"
#include "framework/plugins/IAds.h"
#include "framework/plugins/IAnalytics.h"
#include "framework/plugins/IGameCenter.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XUIRegister.h"
#include "game/model/XModelGame.h"
#include "game/panels/XGameOverPanel.h"
#include "game/panels/XInitPanel.h"
#include "game/panels/XLevelItem.h"
#include "game/panels/XLevelPage.h"
#include "game/panels/XSelectLevelPanel.h"
#include "game/panels/XStar.h"
#include "game/panels/XStarGroup.h"
#include "game/panels/XStartPanel.h"
#include "game/startup/XGame.h"
#include "tests/fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;
// Sixty steps make a second, so the half-second fade below is expected to take 30 of them.
constexpr float kStep = 1.0f / 60.0f;

// What the services behind the hub were asked, one line per call.
struct Services {
    std::vector<std::string> calls;
};

// The hub owns the recorder, but the recorder only points at the fixture's Services, which
// therefore has to outlive the hub. The same holds for the two recorders that follow.
struct RecordingAnalytics : Corvel::IAnalytics {
    Services* s;
    explicit RecordingAnalytics(Services* services) : s(services) {}
    void Init() override {}
    void StartSession() override {}
    void StopSession() override {}
    void LogEvent(const std::string& id, const Corvel::XEventParamMap& params) override {
        std::string line = id;
        // Parameters follow the event's name as key=value, which gives lines such as "Panel
        // Panel=StartPanel"; the tests compare whole lines, so this format is part of their
        // expectations.
        for (auto& [key, value] : params) line += " " + key + "=" + value.ToString();
        s->calls.push_back(line);
    }
};

struct RecordingAds : Corvel::IAds {
    Services* s;
    explicit RecordingAds(Services* services) : s(services) {}
    void Init() override {}
    void Load(Corvel::EAdsType, Corvel::EAdsPos) override {}
    // Only showing an ad is recorded. Loading and hiding leave no line, so counts of ad lines are
    // counts of ads shown.
    void Show(Corvel::EAdsType type, Corvel::EAdsPos pos) override {
        s->calls.push_back(std::string("Ads ") + Corvel::EAdsTypeName(type) + " " +
                           Corvel::EAdsPosName(pos));
    }
    void Hide(Corvel::EAdsType) override {}
};

struct RecordingGameCenter : Corvel::IGameCenter {
    Services* s;
    explicit RecordingGameCenter(Services* services) : s(services) {}
    void Init() override {}
    void Open() override { s->calls.push_back("GameCenter"); }
    void AddScore(const std::string&, int32_t) override {}
    void AddAchievement(const std::string&, double) override {}
};

// Stands in for the game panel: counts its entries and exits.
class StubPanel : public Corvel::XView {
public:
    void OnEnter(const std::shared_ptr<Corvel::XContext>& c) override {
        XView::OnEnter(c);
        ++enters;
    }
    void OnExit(const std::shared_ptr<Corvel::XContext>& c) override {
        XView::OnExit(c);
        ++exits;
    }
    int enters = 0, exits = 0;
};

// Keeps the bus events in the order they arrive. The level number is added to "InitLevel", so a
// test sees which level was asked for and not only that one was.
struct BusLog {
    std::vector<std::string> events;
    void OnDestroyMap(const Corvel::XEventParams&) { events.push_back("DestroyMap"); }
    void OnInitLevel(const Corvel::XEventParams& p) {
        events.push_back("InitLevel:" + std::to_string(p.GetArgv<int>(0)));
    }
};

// The menu scene of the game: the four menu panels and a stand-in game panel under
// "Canvas", registered with the UI manager, over a facade with storage, the hub and the
// progress model. Background pictures for the levels 1 to 3 are real files.
class MenuPanelsTest : public ::testing::Test {
protected:
    MenuPanelsTest() {
        // The facade and the UI registry outlive a test, so whatever an earlier test in the same
        // process left there is cleared before anything is registered.
        XGameFacade::ResetInstance();
        Corvel::XUIInfo::Clear();
        // Each picture is one pixel with a red of its own: 40, 80 and 120 for the levels 1 to 3.
        // Tests that compare backgrounds have to stay within these levels.
        for (int id = 1; id <= 3; ++id) {
            fs::create_directories(dataDir / "res" / std::to_string(id));
            engine::SavePng((dataDir / "res" / std::to_string(id) / "3.png").string(),
                            engine::Texture("bg", 1, 1, {uint8_t(id * 40), 0, 0, 255}));
        }
        engine::Resources::SetRoot(dataDir / "res");
        world.GetRandom().Seed(99);
        auto& facade = XGame::Facade();
        // Storage is pointed at the temporary folder before the progress model is registered, so
        // each test starts without saved progress and leaves none behind.
        facade.RegisterManager<Corvel::XStorageManager>()->SetDataDirectory(dataDir);
        auto* hub = facade.RegisterManager<Corvel::XPluginSDK>();
        hub->Add(std::make_unique<RecordingAnalytics>(&services));
        hub->Add(std::make_unique<RecordingAds>(&services));
        hub->Add(std::make_unique<RecordingGameCenter>(&services));
        XGame::Controller().RegisterModel<XModelGame>();
        auto& c = XGame::Controller();
        // The handlers hold a plain pointer to the bus log. They are registered before any panel
        // exists, so events sent during start-up are logged too.
        c.RegisterEvent("DestroyMap", Corvel::XEventHandler(&bus, &BusLog::OnDestroyMap));
        c.RegisterEvent("InitLevel", Corvel::XEventHandler(&bus, &BusLog::OnInitLevel));
    }
    ~MenuPanelsTest() override {
        // This body runs before the members are destroyed, so the facade lets go of its handlers
        // and recorders while the bus log and Services they point at still exist.
        XGameFacade::ResetInstance();
        Corvel::XUIInfo::Clear();
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    }

    XModelGame& Model() { return XGame::GetModel<XModelGame>(); }
    // Completes the furthest level again and again until the wanted one is open: from a fresh
    // start, UnlockUpTo(3) completes levels 1 and 2. The loop ends only because each completion
    // raises LastLevelID. Calls made to the services on the way are dropped, so tests count from
    // an empty list.
    void UnlockUpTo(int level) {
        while (Model().LastLevelID() < level) {
            Model().CurrentLevelID = Model().LastLevelID();
            Model().CompleteLevel();
        }
        services.calls.clear();
    }

    // Needs the canvas, so it may only be called once BuildScene has created it.
    engine::GameObject& Panel(const std::string& name) {
        auto& panel = world.CreateObject(name, &canvas->GetTransform());
        return panel;
    }
    engine::Image& ImageUnder(engine::GameObject& parent, const std::string& name) {
        return world.CreateObject(name, &parent.GetTransform()).AddComponent<engine::Image>();
    }
    // Builds three stars, each with an image, a light and a half-second clip that takes the light
    // from 0 to 1. The clip finds its target by the name "Light", so the child must keep that
    // name. The group component is added last, when all its stars are in place.
    XStarGroup& Stars(engine::GameObject& panel) {
        auto& group = world.CreateObject("Stars", &panel.GetTransform());
        for (int i = 0; i < 3; ++i) {
            auto& o = world.CreateObject("Star", &group.GetTransform());
            auto& star = o.AddComponent<XStar>();
            star.m_star = engine::Ref<engine::Image>(&ImageUnder(o, "Star"));
            star.m_starLight = engine::Ref<engine::Image>(&ImageUnder(o, "Light"));
            auto& animation = o.AddComponent<engine::Animation>();
            animation.AddClip(
                {"flash", 0.5f, false, {{"Light", {}, {{0.0f, 0.0f}, {0.5f, 1.0f}}}}});
            star.m_animation = engine::Ref<engine::Animation>(&animation);
        }
        return group.AddComponent<XStarGroup>();
    }
    XLevelItem& Item(engine::GameObject& page) {
        auto& o = world.CreateObject("Item", &page.GetTransform());
        auto& item = o.AddComponent<XLevelItem>();
        auto& button = o.AddComponent<engine::Button>();
        // The click is bound by the method's name, so a test that clicks the button goes through
        // the binding to the item instead of calling OnSelect itself.
        button.OnClick().Bindings().push_back({engine::Ref<engine::Object>(&item), "OnSelect"});
        item.m_button = engine::Ref<engine::Button>(&button);
        item.m_idText = engine::Ref<engine::Text>(
            &world.CreateObject("Id", &o.GetTransform()).AddComponent<engine::Text>());
        item.m_lock =
            engine::Ref<engine::GameObject>(&world.CreateObject("Lock", &o.GetTransform()));
        return item;
    }

    // Places the panels; `pageSizes` gives the level buttons of each page.
    void BuildScene(const std::vector<int>& pageSizes = {3, 0, 2}) {
        // Sets the pointers the other helpers and the tests use, beginning with the canvas that
        // Panel needs. Call it once in a test, before StartUp or any push.
        canvas = &world.CreateObject("Canvas");
        world.CreateObject("EventSystem");
        auto& registerObject = world.CreateObject("UIRegister");
        // Kept inactive until its m_views list is filled at the end; if it started now, it could
        // find the list empty.
        registerObject.SetActive(false);
        auto& reg = registerObject.AddComponent<Corvel::XUIRegister>();

        auto& initObject = Panel("InitPanel");
        auto& bg = ImageUnder(initObject, "Bg");
        auto& bg2 = ImageUnder(initObject, "Bg2");
        auto& stars = Stars(initObject);
        init = &initObject.AddComponent<XInitPanel>();
        init->m_bg = engine::Ref<engine::Image>(&bg);
        init->m_bg2 = engine::Ref<engine::Image>(&bg2);
        init->m_starGroup = engine::Ref<XStarGroup>(&stars);

        start = &Panel("StartPanel").AddComponent<XStartPanel>();

        auto& selectObject = Panel("SelectLevelPanel");
        auto& selectStars = Stars(selectObject);
        std::vector<engine::Ref<XLevelPage>> pages;
        // Buttons are collected across the pages in page order, whatever page they sit on. With
        // pages of 3, 0 and 2, items[3] is the first button of the third page and stands for level
        // 4.
        for (int size : pageSizes) {
            auto& pageObject = world.CreateObject("Page", &selectObject.GetTransform());
            for (int i = 0; i < size; ++i) items.push_back(&Item(pageObject));
            pages.emplace_back(&pageObject.AddComponent<XLevelPage>());
        }
        select = &selectObject.AddComponent<XSelectLevelPanel>();
        select->m_starGroup = engine::Ref<XStarGroup>(&selectStars);
        select->m_pages = pages;

        auto& overObject = Panel("GameOverPanel");
        auto& label =
            world.CreateObject("Left", &overObject.GetTransform()).AddComponent<engine::Text>();
        over = &overObject.AddComponent<XGameOverPanel>();
        // Navigation is what these cases follow; the card's entrance is timed elsewhere.
        over->m_enterDelay = over->m_enterTime = 0.0f;
        over->m_leftInfo = engine::Ref<engine::Text>(&label);

        game = &Panel("GamePanel").AddComponent<StubPanel>();

        for (Corvel::XView* v : std::vector<Corvel::XView*>{init, start, select, over, game})
            reg.m_views.emplace_back(v);
        // The views are all listed by now, so the register may start; the UI manager the tests
        // push to is registered after it.
        registerObject.SetActive(true);
        ui = XGame::Facade().RegisterManager<Corvel::XUIManager>();
    }
    // Start-up's two pushes, entered on the next frame.
    void StartUp() {
        ui->Push("InitPanel");
        ui->Push("StartPanel");
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kStep);
    }
    // Gives the panel names from the bottom of the stack to the top, so the last name is the panel
    // in front.
    std::vector<std::string> Stack() const {
        std::vector<std::string> names;
        for (auto& c : ui->UIContext()->Contexts()) names.push_back(c->Name());
        return names;
    }
    // Tests compare the sprites themselves and not their pixels, so they rely on LoadBgSprite
    // giving the same sprite each time it is asked for a level.
    std::shared_ptr<engine::Sprite> Bg(int level) { return Model().LoadBgSprite(level); }

    // First, so that it goes last: the world may still save as it ends.
    tapfall_test::TempFolder temp{"menus"};
    // Taken from the folder above, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    const fs::path dataDir = temp.Path();
    engine::World world;
    Services services;
    BusLog bus;
    // The world owns the objects behind these pointers. They stay null until BuildScene has run.
    engine::GameObject* canvas = nullptr;
    XInitPanel* init = nullptr;
    XStartPanel* start = nullptr;
    XSelectLevelPanel* select = nullptr;
    XGameOverPanel* over = nullptr;
    StubPanel* game = nullptr;
    std::vector<XLevelItem*> items;
    Corvel::XUIManager* ui = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(MenuPanelsTest, StartUpShowsTheFurthestLevelAndReportsTheStartPanelOnEveryEntry) {
    UnlockUpTo(3);
    BuildScene();
    StartUp();
    ASSERT_EQ(Stack(), (Names{"InitPanel", "StartPanel"}));
    // Without this check, two null sprites would compare equal on the next line and a picture that
    // failed to load would pass.
    ASSERT_NE(Bg(3), nullptr);
    EXPECT_EQ(init->m_bg->GetSprite(), Bg(3));
    EXPECT_FALSE(init->m_bg2->IsEnabled());
    EXPECT_EQ(bus.events, Names{"InitLevel:3"});
    EXPECT_TRUE(services.calls.empty()) << "the report waits a frame";
    Step();
    EXPECT_EQ(services.calls, Names{"Panel Panel=StartPanel"});

    // Back from the level list: an empty resume, no event and no report.
    start->OnSelectLevel();
    Step();
    ASSERT_EQ(Stack(), (Names{"InitPanel", "StartPanel", "SelectLevelPanel"}));
    select->OnClose();
    // Three frames are more than the one that the first report waited for, so a wrong second
    // report would have shown by the checks below.
    Step(3);
    EXPECT_EQ(Stack(), (Names{"InitPanel", "StartPanel"}));
    EXPECT_EQ(bus.events, Names{"InitLevel:3"});
    EXPECT_EQ(services.calls, Names{"Panel Panel=StartPanel"});

    // A later entry reports again but does not repeat "InitLevel".
    ui->Pop();
    ui->Push("StartPanel");
    Step(2);
    EXPECT_EQ(bus.events, Names{"InitLevel:3"});
    EXPECT_EQ(services.calls, (Names{"Panel Panel=StartPanel", "Panel Panel=StartPanel"}));
}

TEST_F(MenuPanelsTest, StartButtonAlwaysPlaysTheFurthestLevel) {
    UnlockUpTo(3);
    BuildScene();
    StartUp();
    // Moved away from the furthest level on purpose, so that the button has to set it back to 3.
    Model().CurrentLevelID = 1;
    start->OnClickStart();
    EXPECT_EQ(Model().CurrentLevelID, 3);
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GamePanel"}));
    EXPECT_EQ(game->enters, 1);
}

TEST_F(MenuPanelsTest, LeaderboardButtonsLeaveTheStackAlone) {
    BuildScene();
    StartUp();
    start->OnOpenRank();
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "StartPanel"}));
    ui->PopAndPush("GameOverPanel");
    Step();
    over->OnOpenRank();
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GameOverPanel"}));
    // One call from each panel: the start panel's button and the game-over panel's button.
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "GameCenter"), 2);
}

TEST_F(MenuPanelsTest, CrossFadeEndsOnTheNewPicture) {
    BuildScene();
    StartUp();
    // The fade draws the new picture on the overlay from alpha 0 while m_bg keeps the old one. At
    // the end m_bg takes the new picture and the overlay is switched off.
    auto* overlay = init->m_bg2.Get();
    XGame::Controller().SendEvent("ChangeLevel", 2);
    EXPECT_TRUE(overlay->IsEnabled());
    EXPECT_EQ(overlay->GetSprite(), Bg(2));
    EXPECT_EQ(overlay->Alpha(), 0.0f);
    EXPECT_EQ(init->m_bg->GetSprite(), Bg(1));
    float lastAlpha = 0.0f;
    int frames = 0;
    // The limit of 100 frames turns a fade that never ends into a failed count below instead of a
    // test that hangs.
    while (overlay->IsEnabled() && frames < 100) {
        Step();
        ++frames;
        // On the last frame the overlay is already off, so its alpha is only checked while it can
        // still be seen.
        if (overlay->IsEnabled()) {
            EXPECT_GT(overlay->Alpha(), lastAlpha);
            EXPECT_LT(overlay->Alpha(), 1.0f);
            lastAlpha = overlay->Alpha();
        }
    }
    EXPECT_EQ(frames, 30) << "0.5 seconds of frames";
    EXPECT_EQ(init->m_bg->GetSprite(), Bg(2));
}

TEST_F(MenuPanelsTest, NewerChangeRestartsTheFadeAndTheOlderPictureNeverArrives) {
    BuildScene();
    StartUp();
    XGame::Controller().SendEvent("ChangeLevel", 2);
    // Ten frames are a third of the fade, so the second change arrives while the first has 20
    // frames still to run.
    Step(10);
    XGame::Controller().SendEvent("ChangeLevel", 3);
    EXPECT_EQ(init->m_bg2->Alpha(), 0.0f);
    EXPECT_EQ(init->m_bg2->GetSprite(), Bg(3));
    // Forty frames cover both the moment the first fade would have ended, after 20, and the full
    // 30 of the second, so a leftover of the older fade would be caught here.
    for (int i = 0; i < 40; ++i) {
        Step();
        ASSERT_NE(init->m_bg->GetSprite(), Bg(2)) << "frame " << i;
    }
    EXPECT_EQ(init->m_bg->GetSprite(), Bg(3));
    EXPECT_FALSE(init->m_bg2->IsEnabled());
}

TEST_F(MenuPanelsTest, FadeOfNoLengthCompletesAtOnce) {
    BuildScene();
    StartUp();
    // Each pass changes to a level of its own, 2 and then 3; with the same level twice, the second
    // pass would find its picture already in place and prove nothing.
    for (float delta : {0.0f, -1.0f}) {
        init->m_changeTimeDelta = delta;
        const int level = delta == 0.0f ? 2 : 3;
        XGame::Controller().SendEvent("ChangeLevel", level);
        EXPECT_FALSE(init->m_bg2->IsEnabled()) << delta;
        EXPECT_EQ(init->m_bg->GetSprite(), Bg(level)) << delta;
    }
}

// One layout of buttons over pages, with the furthest level that is open; lastLevel may be smaller
// than the number of buttons.
struct NumberingCase {
    const char* name;
    std::vector<int> pages;
    int lastLevel;
};
// Listings and failures name the case instead of dumping its bytes.
void PrintTo(const NumberingCase& c, std::ostream* os) {
    *os << c.name;
}

class LevelNumberingTest : public MenuPanelsTest,
                           public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(LevelNumberingTest, ButtonsAreNumberedAcrossPagesAndLockedBeyondTheFurthestLevel) {
    const NumberingCase& c = GetParam();
    // Progress is set before the panel is pushed, so the list is built from the final furthest
    // level.
    UnlockUpTo(c.lastLevel);
    BuildScene(c.pages);
    ui->Push("SelectLevelPanel");
    Step();
    ASSERT_EQ(Stack(), Names{"SelectLevelPanel"});
    for (size_t i = 0; i < items.size(); ++i) {
        const XLevelItem& item = *items[i];
        const int id = int(i) + 1;
        // Everything up to and including the furthest level can be played. In the last case that
        // is 28 of 30 buttons, so 29 and 30 stay locked, with an empty text and the lock shown.
        const bool playable = id <= c.lastLevel;
        EXPECT_EQ(item.m_id, id);
        EXPECT_EQ(item.m_button->Interactable(), playable) << id;
        EXPECT_EQ(item.m_lock->ActiveSelf(), !playable) << id;
        EXPECT_EQ(item.m_idText->GetGameObject().ActiveSelf(), playable) << id;
        EXPECT_EQ(item.m_idText->GetText(), playable ? std::to_string(id) : "") << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LevelNumberingTest,
                         ::testing::Values(
                             // an empty page adds nothing
                             NumberingCase{"OnlyTheFirstPlayable", {3, 0, 2}, 1},
                             NumberingCase{"FurthestIsTheLastButton", {3, 0, 2}, 5},
                             NumberingCase{"ButtonsPastTheLastLevelStayLocked", {10, 20}, 28}),
                         [](const auto& info) { return std::string(info.param.name); });

class ChooseLevelTest : public MenuPanelsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ChooseLevelTest, ChoosingALevelReplacesThePanelBelowWithTheGamePanel) {
    const std::string below = GetParam();
    UnlockUpTo(3);
    BuildScene();
    ui->Push("InitPanel");
    ui->Push(below);
    Step();
    // The list goes on top of the panel under test. Choosing a level must take both away and leave
    // only InitPanel below the game panel.
    ui->Push("SelectLevelPanel");
    Step();
    items[1]->m_button->Click();  // level 2
    EXPECT_EQ(Model().CurrentLevelID, 2);
    Step(2);
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GamePanel"}));
    // When the game panel was itself below the list, it is entered once as that panel, left, and
    // entered again for the chosen level: two entries and one exit. Otherwise it only enters once.
    EXPECT_EQ(game->enters, below == "GamePanel" ? 2 : 1);
    EXPECT_EQ(game->exits, below == "GamePanel" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Below, ChooseLevelTest,
                         ::testing::Values("StartPanel", "GamePanel", "GameOverPanel"),
                         [](const auto& info) { return info.param; });

TEST_F(MenuPanelsTest, LockedButtonCannotBeChosen) {
    BuildScene();
    ui->Push("InitPanel");
    ui->Push("SelectLevelPanel");
    Step();
    // Nothing has been unlocked, so the second button is locked; a click that got through would
    // show as a change of this value from 1 to 2.
    Model().CurrentLevelID = 1;
    items[1]->m_button->Click();
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "SelectLevelPanel"}));
    EXPECT_EQ(Model().CurrentLevelID, 1);
}

TEST_F(MenuPanelsTest, GameOverShowsTheCountOfItsOwnContext) {
    BuildScene();
    ui->Push("InitPanel");
    Step();
    struct Case {
        std::shared_ptr<Corvel::XBundle> bundle;
        std::string shown;
    };
    auto withCount = Corvel::XBundle::Create();
    withCount->SetInt("LeftCount", 4);
    const std::vector<Case> cases = {
        {withCount, "4"},
        {Corvel::XBundle::Create(), "0"},  // no "LeftCount"
        {nullptr, "0"},                    // no bundle at all
    };
    // All cases share one panel object, so each context is popped before the next is pushed. The
    // count of 4 comes first, which shows that the later contexts do not keep an earlier panel's
    // number.
    for (const Case& c : cases) {
        ui->Push(Corvel::XContext::Create("GameOverPanel", c.bundle));
        Step();
        EXPECT_EQ(over->m_leftInfo->GetText(), c.shown);
        ui->Pop();
        Step();
    }
}

TEST_F(MenuPanelsTest, LevelListFromGameOverDestroysTheMapAndClosesBackToIt) {
    BuildScene();
    ui->Push("InitPanel");
    ui->Push("GameOverPanel");
    Step();
    over->OnSelectLevel();
    // The event is sent within the call itself, while the level list only appears on the stack
    // after the next step.
    EXPECT_EQ(bus.events, Names{"DestroyMap"});
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GameOverPanel", "SelectLevelPanel"}));
    select->OnClose();
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GameOverPanel"}));
    over->OnRestart();
    Step();
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GamePanel"}));
}

TEST_F(MenuPanelsTest, RestartShowsAnAdOnDrawsAboveFifty) {
    BuildScene();
    ui->Push("GameOverPanel");
    Step();
    const uint64_t seed = 2024;
    // Seeded after the scene is built and the panel entered, so draws made until then cannot shift
    // the sequence. The reference starts from the same seed and gives the same numbers as long as
    // each restart draws exactly once.
    world.GetRandom().Seed(seed);
    engine::Random reference(seed);
    int expected = 0;
    constexpr int kRestarts = 200;
    for (int i = 0; i < kRestarts; ++i) {
        // A draw of 50 shows no ad and 51 shows one. This line must stay the same draw and the
        // same comparison as the panel's own.
        if (reference.Range(0, 100) > 50) ++expected;
        over->OnRestart();
        // An extra draw here would put the world's sequence ahead of the reference, and the final
        // count would most likely differ.
        over->OnRestart();  // a second tap in the same frame draws nothing
        Step();
        ui->PopAndPush("GameOverPanel");
        Step();
    }
    // With a count of 0 or 200, a panel that never or always shows an ad would pass as well; these
    // two lines rule that out for the chosen seed.
    ASSERT_GT(expected, 0);
    ASSERT_LT(expected, kRestarts);
    EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "Ads FullScreen Center"),
              expected);
}

// Space or Enter on the game-over card is Try again, once the card is drawn; before that
// the key does nothing, as a press on a button not yet shown would not.
TEST_F(MenuPanelsTest, TheSubmitKeyOnTheGameOverCardIsTryAgain) {
    BuildScene();
    // BuildScene sets the delay to zero, which would show the card at once. Half a second is 30
    // frames, so the first key press, after one frame, falls well before the card appears.
    over->m_enterDelay = 0.5f;
    ui->Push("InitPanel");
    ui->Push("GameOverPanel");
    Step();
    auto& input = world.GetSystem<engine::Input>();
    input.PushSubmit();
    Step(2);  // the key is read on the next frame; a panel it asks for enters after it
    EXPECT_FALSE(over->IsCardShown());
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GameOverPanel"}));
    while (!over->IsCardShown()) Step();
    // The same key now works. The stack check above showed that the early press had no effect, so
    // this one alone has to bring in the game panel.
    input.PushSubmit();
    Step(2);
    EXPECT_EQ(Stack(), (Names{"InitPanel", "GamePanel"}));
}

}  // namespace
