// The application back-ends: command-line options, the headless loop, SDL events turned
// into input, screen size and pause/focus notifications, and a short windowed run.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/app/SdlEventTranslator.h"
#include "engine/app/Window.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"

using namespace engine;

namespace {

TEST(AppOptions, ParsesWhatTheCommandLineSays) {
    auto p = ParseApplicationOptions({"--headless", "--size", "1080x1920", "--data-dir", "saves",
                                      "--frames", "30", "--screenshot", "out.png", "--gles"});
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.width, 1080);
    EXPECT_EQ(p.options.height, 1920);
    EXPECT_EQ(p.options.dataDir, "saves");
    EXPECT_EQ(p.options.frameLimit, 30u);
    EXPECT_EQ(p.options.screenshotPath, "out.png");
    EXPECT_TRUE(p.options.es);

    auto defaults = ParseApplicationOptions(std::vector<std::string>{});
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_EQ(defaults.options.width, 720);
    EXPECT_EQ(defaults.options.height, 1280);
    EXPECT_FALSE(defaults.options.dataDir);
    EXPECT_FALSE(defaults.options.frameLimit);
    EXPECT_TRUE(ParseApplicationOptions({"--help"}).help);
}

TEST(AppOptions, RejectsMalformedArgumentsSayingWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"--size"}, "--size needs"},
        {{"--size", "720"}, "WIDTHxHEIGHT"},
        {{"--size", "0x1280"}, "WIDTHxHEIGHT"},
        {{"--size", "72ax1280"}, "WIDTHxHEIGHT"},
        {{"--frames", "-3"}, "--frames expects"},
        {{"--frames", "0"}, "--frames expects"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--headless", "--screenshot"}, "--screenshot needs"},
    };
    for (const Case& c : cases) {
        auto p = ParseApplicationOptions(c.args);
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << "got: " << p.error;
    }
}

struct FrameRecorder : Component {
    std::vector<float> steps;
    int quitAfter = -1;
    void Update() override {
        steps.push_back(Time::Current().DeltaTime());
        if (int(steps.size()) == quitAfter) GetWorld().RequestQuit();
    }
};

TEST(AppHeadless, StepsAtTheTargetRateForTheFrameLimit) {
    ApplicationOptions o;
    o.headless = true;
    o.width = 1080, o.height = 1920;
    o.frameLimit = 5;
    o.dataDir = "somewhere";
    World world;
    FrameRecorder* rec = nullptr;
    std::optional<std::string> seenDataDir;
    int code = Application(o).Run(world, [&](World& w) {
        ASSERT_NE(Application::Running(), nullptr);
        seenDataDir = Application::Running()->dataDir;
        EXPECT_EQ(w.GetSystem<Screen>().Width(), 1080) << "the screen is sized before setup";
        w.GetTime().SetTargetFrameRate(30);
        rec = &w.CreateObject("rec").AddComponent<FrameRecorder>();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seenDataDir, "somewhere");
    EXPECT_EQ(Application::Running(), nullptr);
    EXPECT_EQ(world.GetTime().FrameCount(), 5u);
    // Start runs in frame 1, so Update sees every frame.
    EXPECT_EQ(rec->steps, std::vector<float>(5, 1.0f / 30.0f));
    EXPECT_EQ(world.GetSystem<Screen>().Height(), 1920);
    EXPECT_EQ(Application::HeadlessStep(0), 1.0f / 60.0f);
}

TEST(AppHeadless, StopsWhenTheWorldAsksToQuit) {
    ApplicationOptions o;
    o.headless = true;
    World world;
    FrameRecorder* rec = nullptr;
    Application(o).Run(world, [&](World& w) {
        rec = &w.CreateObject("rec").AddComponent<FrameRecorder>();
        rec->quitAfter = 3;
    });
    EXPECT_EQ(rec->steps.size(), 3u);
}

struct Notifications : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}
SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

class AppEvents : public ::testing::Test {
protected:
    World world;
    SdlEventTranslator events;
    Input& input = world.GetSystem<Input>();
    void SetUp() override { events.SetSizes({360, 640}, {720, 1280}); }  // a 2x display
    std::vector<PointerEvent> Frame() {
        world.Step(1.0f / 60.0f);
        return input.Events();
    }
};

TEST_F(AppEvents, PointersArriveInPixelsFromTheBottomLeft) {
    events.Handle(Mouse(SDL_MOUSEMOTION, 10, 10), world);  // no button held: not a drag
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 90, 40), world);
    events.Handle(Mouse(SDL_MOUSEMOTION, 100, 40), world);
    events.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 40), world);
    // Touch copies of fingers are dropped: the finger events carry them.
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID), world);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.25f, finger.tfinger.y = 0.75f, finger.tfinger.fingerId = 7;
    events.Handle(finger, world);

    auto frame = Frame();
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(frame[0].position, glm::vec2(180, 1200));
    EXPECT_EQ(frame[0].pointerId, 0);
    EXPECT_EQ(frame[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(frame[2].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(frame[2].position, glm::vec2(200, 1200));
    EXPECT_EQ(frame[3].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(frame[3].position, glm::vec2(180, 320));
    EXPECT_NE(frame[3].pointerId, 0);
    EXPECT_TRUE(Frame().empty()) << "events belong to one frame";
}

TEST_F(AppEvents, SpaceOrEnterTapsTheCentreAndEscapeIsBack) {
    for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
        events.Handle(Key(key), world);
        auto frame = Frame();
        ASSERT_EQ(frame.size(), 2u) << SDL_GetKeyName(key);
        EXPECT_EQ(frame[0].kind, PointerEvent::Kind::Down);
        EXPECT_EQ(frame[1].kind, PointerEvent::Kind::Up);
        EXPECT_EQ(frame[0].position, glm::vec2(360, 640));
    }
    events.Handle(Key(SDLK_SPACE, 1), world);  // a held key repeats: not a new tap
    events.Handle(Key(SDLK_a), world);
    EXPECT_TRUE(Frame().empty());
    EXPECT_FALSE(input.BackPressed());
    events.Handle(Key(SDLK_ESCAPE), world);
    Frame();
    EXPECT_TRUE(input.BackPressed());
    Frame();
    EXPECT_FALSE(input.BackPressed());
}

TEST_F(AppEvents, PauseAndFocusAreSentOnlyOnChange) {
    auto& n = world.CreateObject("main").AddComponent<Notifications>();
    for (Uint8 what :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED,
          SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED,
          SDL_WINDOWEVENT_FOCUS_GAINED})
        EXPECT_TRUE(events.Handle(Window(what), world));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    events.Handle(bg, world);
    bg.type = SDL_APP_DIDENTERBACKGROUND;
    events.Handle(bg, world);
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    events.Handle(bg, world);
    EXPECT_EQ(n.seen,
              (std::vector<std::string>{"blur", "pause", "resume", "focus", "pause", "resume"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(events.Handle(quit, world));
    EXPECT_FALSE(events.Handle(Window(SDL_WINDOWEVENT_CLOSE), world));
}

TEST(AppWindowed, RunsFramesAndSavesTheLastOne) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    auto dir = std::filesystem::temp_directory_path() / "tapfall-app-test";
    std::filesystem::create_directories(dir);
    auto png = (dir / "last.png").string();
    std::filesystem::remove(png);
    ApplicationOptions o;
    o.width = 320, o.height = 480;
    o.frameLimit = 3;
    o.screenshotPath = png;
    World world;
    FrameRecorder* rec = nullptr;
    int code = Application(o).Run(world, [&](World& w) {
        w.CreateObject("cam").AddComponent<Camera>().SetBackgroundColor({1, 0, 1, 1});
        rec = &w.CreateObject("rec").AddComponent<FrameRecorder>();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rec->steps.size(), 3u);
    for (float s : rec->steps) {
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f / 3.0f);
    }
    auto shot = LoadTexturePng(png);
    EXPECT_EQ(shot->Width(), world.GetSystem<Screen>().Width());
    EXPECT_EQ(shot->Height(), world.GetSystem<Screen>().Height());
    const uint8_t* p = &shot->Pixels()[0];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
    std::filesystem::remove_all(dir);
}

}  // namespace
