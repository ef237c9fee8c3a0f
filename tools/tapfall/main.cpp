// The game's entry point. The menus and panels are still to come; until then the game
// plays its levels in order: tap (click, touch, Space or Enter) to drop the travelling
// pieces, a won level unlocks and saves the next one, a lost level starts again.
// Escape quits.
//
//   tapfall [--headless] [--data-dir DIR] [--size WxH] [--frames N] [--screenshot FILE.png]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/app/Platform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Console.h"
#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "framework/cache/XCacheManager.h"
#include "framework/log/XLog.h"
#include "framework/plugins/XPluginSDK.h"
#include "framework/storage/XStorageManager.h"
#include "game/camera/XCameraHFOV.h"
#include "game/model/XModelGame.h"
#include "game/play/XCircle.h"
#include "game/play/XMap.h"
#include "game/sound/XSoundController.h"
#include "game/startup/XGame.h"

namespace {

constexpr glm::vec4 kBackground{0.11f, 0.12f, 0.18f, 1.0f};

engine::Text& AddLabel(engine::GameObject& canvas, const char* name, float y, int size) {
    auto& object = canvas.GetWorld().CreateObject(name, &canvas.GetTransform());
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({0.5f, 1.0f});
    rect.SetSizeDelta({0.0f, float(size) * 1.6f});
    rect.SetAnchoredPosition({0.0f, y});
    auto& text = object.AddComponent<engine::Text>();
    text.SetFontSize(size);
    text.SetAlignment(engine::TextAnchor::UpperCenter);
    text.SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    return text;
}

// A soft white ring on transparent pixels, tinted by the marker's colour.
std::shared_ptr<engine::Texture> RingTexture(int size) {
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    const float centre = (size - 1) * 0.5f, outer = size * 0.5f - 1.0f, inner = outer - size * 0.09f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x - centre, y - centre);
            float coverage = std::clamp(std::min(outer - d, d - inner) + 0.5f, 0.0f, 1.0f);
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(coverage * 255.0f);
        }
    return std::make_shared<engine::Texture>("ui/ring", size, size, std::move(pixels));
}

// Plays the unlocked levels one after another, as the game panel will.
class LevelPlayer : public engine::Component {
public:
    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_left;
    engine::Ref<engine::Text> m_hint;
    // The hidden ring that tap markers are cloned from, and the full-screen layer they sit in.
    engine::Ref<XCircle> m_ring;
    engine::Ref<engine::RectTransform> m_tapLayer;

    void Start() override {
        // Markers come from a pool that takes each back 0.6 s after handing it out, as
        // the game panel's will.
        engine::Ref<XCircle> ring = m_ring;
        m_rings = XGame::CacheManager()->CreateCache<XCircle>(
            [ring]() -> engine::GameObject* {
                if (!ring) return nullptr;
                engine::Transform& parent = *ring->GetTransform().Parent();
                engine::GameObject& clone = engine::Clone(ring->GetGameObject(), &parent, false);
                clone.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
                return &clone;
            },
            0.6f);
        XGame::Controller().RegisterEvent("GameOver", Corvel::XEventHandler(this, &LevelPlayer::OnGameOver));
        XGame::Controller().RegisterEvent("UpdateLeftCount", Corvel::XEventHandler(this, &LevelPlayer::OnUpdateLeft));
        auto& model = XGame::GetModel<XModelGame>();
        model.CurrentLevelID = model.LastLevelID();
        Load(model.CurrentLevelID);
    }

    void Update() override {
        auto& input = engine::Input::Current();
        if (input.BackPressed()) GetWorld().RequestQuit();
        for (const engine::PointerEvent& e : input.Events()) {
            if (e.kind != engine::PointerEvent::Kind::Down || !m_map) continue;
            bool taken = m_map->OnStop();
            if (taken) m_hint->SetText("");
            glm::vec2 local;
            if (m_tapLayer && engine::ScreenPointToLocalPointInRectangle(*m_tapLayer, e.position, nullptr, local))
                if (XCircle* marker = m_rings->GetItem()) marker->Open({local, 0.0f}, taken);
        }
        if (m_restartAt > 0.0 && engine::Time::Current().FrameTime() >= m_restartAt) {
            m_restartAt = 0.0;
            Load(XGame::GetModel<XModelGame>().CurrentLevelID);
        }
    }

private:
    void OnGameOver(const Corvel::XEventParams& args) {
        auto& model = XGame::GetModel<XModelGame>();
        if (args.GetArgv<bool>(0)) {
            model.CompleteLevel();
            model.CurrentLevelID = model.LastLevelID();
            m_hint->SetText("Well placed!");
            Load(model.CurrentLevelID);
        } else {
            m_hint->SetText("Missed - again!");
            m_restartAt = engine::Time::Current().FrameTime() + 1.2;
        }
    }

    void OnUpdateLeft(const Corvel::XEventParams&) { ShowLeft(); }

    void ShowLeft() {
        if (m_map) m_left->SetText(engine::Format("{0} left", m_map->LeftCount()));
    }

    // Slides the old map out and the level's map in; a level not shipped yet falls back
    // to the furthest one that is.
    void Load(int levelId) {
        if (m_map) m_map->OnDisappear();
        m_map.Reset();
        std::shared_ptr<engine::Template> level;
        int shown = levelId;
        for (; shown >= 1 && !level; --shown) {
            std::string error;
            level = std::static_pointer_cast<engine::Template>(
                engine::Resources::TryLoad("Level/Map" + std::to_string(shown), typeid(engine::Template), error));
            if (level) break;
        }
        if (!level) {
            m_title->SetText("No levels found");
            m_hint->SetText("Reinstall the game's content folder");
            return;
        }
        try {
            engine::GameObject& clone = engine::Instantiate(*level);
            auto* map = clone.GetComponentInChildren<XMap>();
            if (!map) throw std::runtime_error(level->Source() + " has no XMap");
            m_map = engine::Ref<XMap>(map);
            map->OnAppear();
        } catch (const std::exception& e) {
            engine::Console::Error(std::string("cannot start the level: ") + e.what());
            m_title->SetText("This level cannot be played");
            return;
        }
        // Playing a stand-in level must not unlock levels beyond it.
        XGame::GetModel<XModelGame>().CurrentLevelID = shown;
        m_title->SetText(shown == levelId ? engine::Format("Level {0}", shown)
                                          : engine::Format("Level {0} - more levels are on their way", shown));
        if (m_hint->GetText().empty()) m_hint->SetText("Tap to drop");
        ShowLeft();
    }

    engine::Ref<XMap> m_map;
    std::shared_ptr<Corvel::XCache<XCircle>> m_rings;
    double m_restartAt = 0.0;
};
ENGINE_REGISTER_COMPONENT(LevelPlayer);

void SetUp(engine::World& world) {
    // The game prints nothing once it runs; errors still reach the console.
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    world.GetTime().SetTargetFrameRate(60);
    XGame::Facade().RegisterManager<Corvel::XStorageManager>();
    XGame::Facade().RegisterManager<Corvel::XPluginSDK>();
    XGame::Facade().RegisterManager<Corvel::XCacheManager>();
    XGame::Controller().RegisterModel<XModelGame>();

    auto& cameraObject = world.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition({0.0f, 1.0f, 22.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.SetFieldOfView(60.0f);
    camera.SetBackgroundColor(kBackground);
    cameraObject.AddComponent<XCameraHFOV>().m_vFov = 60.0f;
    auto& light = world.CreateObject("Light");
    light.GetTransform().SetLocalEulerAngles({-40.0f, -30.0f, 0.0f});
    light.AddComponent<engine::Light>();

    // One source per clip the gameplay asks for by name; a missing clip is reported by the
    // loader and the game plays on without it.
    auto& sound = world.CreateObject("SoundController");
    sound.AddComponent<XSoundController>();
    for (const char* name : {"Common", "Tap", "Appear", "Success", "Fail"}) {
        auto clip = engine::Resources::Load<engine::AudioClip>(std::string("Sound/") + name);
        if (!clip) continue;
        world.CreateObject(name, &sound.GetTransform())
            .AddComponent<engine::AudioSource>()
            .SetClip(std::move(clip));
    }

    world.GetSystem<engine::UISystem>();
    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    auto& player = world.CreateObject("Game").AddComponent<LevelPlayer>();
    player.m_title = engine::Ref<engine::Text>(AddLabel(canvas, "Title", -60.0f, 56));
    player.m_left = engine::Ref<engine::Text>(AddLabel(canvas, "Left", -150.0f, 40));
    player.m_hint = engine::Ref<engine::Text>(AddLabel(canvas, "Hint", -1120.0f, 40));

    auto& layer = world.CreateObject("Taps", &canvas.GetTransform());
    auto& layerRect = layer.AddComponent<engine::RectTransform>();
    layerRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    auto& ringObject = world.CreateObject("Ring", &layer.GetTransform());
    ringObject.SetActive(false);
    ringObject.AddComponent<engine::RectTransform>().SetSizeDelta({150.0f, 150.0f});
    auto& image = ringObject.AddComponent<engine::Image>();
    image.SetSprite(engine::Sprite::FromTexture(RingTexture(128)));
    image.SetRaycastTarget(false);
    player.m_ring = engine::Ref<XCircle>(ringObject.AddComponent<XCircle>());
    player.m_tapLayer = engine::Ref<engine::RectTransform>(layerRect);
}

}  // namespace

int main(int argc, char** argv) {
    engine::ParsedOptions parsed = engine::ParseApplicationOptions(argc, argv);
    if (!parsed.error.empty() || parsed.help) {
        std::fprintf(parsed.help ? stdout : stderr, "%s%s%s", parsed.error.c_str(), parsed.error.empty() ? "" : "\n",
                     engine::ApplicationUsage());
        return parsed.help ? 0 : 2;
    }
    if (parsed.options.dataDir) engine::SetDataDirectory(*parsed.options.dataDir);
    // A headless run has no sound card to look for: the audio library's silent device keeps
    // it from probing (and complaining about) the system's. A driver chosen by the caller wins.
    if (parsed.options.headless) setenv("ALSOFT_DRIVERS", "null", 0);
    engine::World world;
    engine::Application app(parsed.options);
    return app.Run(world, SetUp);
}
