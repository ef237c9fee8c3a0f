// The application back-ends: command-line options, the headless loop, SDL events turned
// into input, screen size and pause/focus notifications, and a short windowed run.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/app/internal/RunScript.h"
#include "engine/app/internal/SdlEventTranslator.h"
#include "engine/app/internal/Window.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using tapfall_test::TempFolder;

TEST(AppScript, ReferencePointsMapAsTheDefaultCanvasMapsThem) {
    // The reference rectangle fits whole, centred: its centre is the screen's at any size,
    // turned on a landscape screen (1280 x 720, centre 640,360).
    for (glm::ivec2 screen : {glm::ivec2(720, 1280), glm::ivec2(1080, 1920), glm::ivec2(1440, 3200),
                              glm::ivec2(320, 480)})
        EXPECT_EQ(ReferencePointToScreen({360, 640}, screen), glm::vec2(screen) * 0.5f);
    // The scale is the smaller of the two side ratios. Here 1600/1280 and 900/720 are both 1.25,
    // so 640,360 lands on 800,450 with no margin on either side.
    EXPECT_EQ(ReferencePointToScreen({640, 360}, {1600, 900}), glm::vec2(800, 450));
    EXPECT_EQ(ReferencePointToScreen({0, 0}, {1080, 1920}), glm::vec2(0, 0));
    // 1080 x 1920 has the reference's own shape at 1.5 times its size, so corner maps to corner:
    // 720 and 1280 become 1080 and 1920. The taller case below scales by 2, which fills 2560 of
    // 3200 pixels and leaves 320 below, hence 2560 + 320 = 2880.
    EXPECT_EQ(ReferencePointToScreen({720, 1280}, {1080, 1920}), glm::vec2(1080, 1920));
    // A taller screen adds room above and below; a wider one at the sides.
    EXPECT_EQ(ReferencePointToScreen({0, 1280}, {1440, 3200}), glm::vec2(0, 2880));
    // The height limits the scale to 1 here, so 720 of the 1200 pixels are used and the spare 480
    // are split into 240 on each side.
    EXPECT_EQ(ReferencePointToScreen({0, 1280}, {1200, 1280}), glm::vec2(240, 1280));
}

// Keeps the step length of each frame it is updated in and can end the run from inside. The
// default of -1 never equals the number of steps, so without a quitAfter the run has to end some
// other way.
struct FrameRecorder : Component {
    std::vector<float> steps;
    int quitAfter = -1;
    void Update() override {
        steps.push_back(Time::Current().DeltaTime());
        if (int(steps.size()) == quitAfter) GetWorld().RequestQuit();
    }
};

// The target rate is set inside the setup callback, so the steps prove that the loop reads it
// after setup has run. The world is declared outside Run and outlives it, which keeps rec valid
// for the checks afterwards.
TEST(AppHeadless, StepsAtTheTargetRateForTheFrameLimit) {
    ApplicationOptions o;
    o.headless = true;
    o.width = 1080, o.height = 1920;
    o.frameLimit = 5;
    World world;
    FrameRecorder* rec = nullptr;
    Application app(std::move(o));
    int code = app.Run(world, [&](World& w) {
        EXPECT_EQ(w.GetSystem<Screen>().Width(), 1080) << "the screen is sized before setup";
        w.GetTime().SetTargetFrameRate(30);
        rec = &w.CreateObject("rec").AddComponent<FrameRecorder>();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(world.GetTime().FrameCount(), 5u);
    // Start runs in frame 1, so Update sees every frame.
    EXPECT_EQ(rec->steps, std::vector<float>(5, 1.0f / 30.0f));
    EXPECT_EQ(world.GetSystem<Screen>().Height(), 1920);
    // A target rate of 0 stands for none being set, and the step then falls back to a sixtieth of
    // a second.
    EXPECT_EQ(Application::HeadlessStep(0), 1.0f / 60.0f);
}

// A headless run draws nothing, so the pictures its scene loads are not decoded unless
// something asks for their pixels; the run leaves the choice as it found it.
TEST(AppHeadless, DecodesNoPictureItDoesNotLookAt) {
    TempFolder temp("app");
    const std::string png = (temp.Path() / "dot.png").string();
    SavePng(png, Texture("dot", 1, 1, {1, 2, 3, 255}));
    ApplicationOptions o;
    o.headless = true;
    o.frameLimit = 1;
    World world;
    std::shared_ptr<Texture> picture;
    EXPECT_EQ(Application(o).Run(world, [&](World&) { picture = LoadTexturePng(png); }), 0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 1);
    EXPECT_TRUE(picture->PixelsDropped());
    EXPECT_EQ(picture->Pixels(), (std::vector<uint8_t>{1, 2, 3, 255}));
    EXPECT_EQ(GetPictureDecoding(), PictureDecoding::AtLoad);
}

// No frame limit is set here, so the quit request is what has to end the loop. The frame that asks
// still counts: the request comes in the third Update, after that step is recorded, and no fourth
// one follows.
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

// Scripted taps go through Input and the UI as a touch does: a button at the canvas point
// is clicked on the frame given, whatever the screen's size and shape.
TEST(AppHeadless, ScriptedTapsClickTheButtonAtTheirCanvasPoint) {
    // The sizes cover scale 1, scale 1.5, and scale 1.5 with room to spare: 1080 x 2400 uses 1920
    // of its height and adds 240 pixels above and below. A tap and the button must be shifted by
    // the same amount for the click to land.
    for (glm::ivec2 size :
         {glm::ivec2(720, 1280), glm::ivec2(1080, 1920), glm::ivec2(1080, 2400)}) {
        ApplicationOptions o;
        o.headless = true;
        o.width = size.x, o.height = size.y;
        o.frameLimit = 6;
        // The button is 100 units square at the top-left corner of the reference area.
        o.taps = {{2, {100, 1180}}, {4, {100, 1180}}, {4, {130, 1150}}, {5, {360, 640}}};
        // A new world for each size starts the frame count afresh, so one list of expected frames
        // serves every pass.
        World world;
        std::vector<uint64_t> clicks;
        Application(o).Run(world, [&](World& w) {
            w.CreateObject("EventSystem").AddComponent<EventSystem>();
            auto& canvas = w.CreateObject("Canvas");
            canvas.AddComponent<RectTransform>();
            canvas.AddComponent<Canvas>();
            auto& button = w.CreateObject("Button", &canvas.GetTransform());
            auto& rect = button.AddComponent<RectTransform>();
            // Centred on 100,1180 of a 720 x 1280 reference: 260 left and 540 up of the centre.
            rect.SetSizeDelta({100, 100});
            rect.SetAnchoredPosition({-260, 540});
            button.AddComponent<Image>();
            button.AddComponent<Button>().OnClick().AddListener(
                [&] { clicks.push_back(Time::Current().FrameCount()); });
        });
        // The button covers x 50 to 150 and y 1130 to 1230 in reference units. The tap at 130,1150
        // therefore hits it off centre, which makes two clicks in frame 4, while the one at
        // 360,640 in frame 5 misses.
        EXPECT_EQ(clicks, (std::vector<uint64_t>{2, 4, 4})) << size.x << "x" << size.y;
    }
}

// Copies the events out during Update together with the frame number, because the list in Input
// holds the events of one frame only.
struct InputRecorder : Component {
    std::vector<std::pair<uint64_t, PointerEvent>> events;
    void Update() override {
        for (const PointerEvent& e : Input::Current().Events())
            events.emplace_back(Time::Current().FrameCount(), e);
    }
};

// Each tap gives two events, a press and a release, so two taps make the four expected here. The
// second tap falls on the last frame before the limit, which shows that this frame still takes
// input.
TEST(AppHeadless, ScriptedTapsArriveAsPressAndReleaseInScreenPixels) {
    ApplicationOptions o;
    o.headless = true;
    o.width = 1080, o.height = 1920;
    o.frameLimit = 3;
    o.taps = {{1, {360, 640}}, {3, {0, 0}}};
    World world;
    InputRecorder* rec = nullptr;
    Application(o).Run(
        world, [&](World& w) { rec = &w.CreateObject("rec").AddComponent<InputRecorder>(); });
    ASSERT_EQ(rec->events.size(), 4u);
    EXPECT_EQ(rec->events[0].first, 1u) << "frame 1 is the first step";
    EXPECT_EQ(rec->events[0].second.kind, PointerEvent::Kind::Down);
    // 1080 x 1920 is 1.5 times the reference, so 360,640 becomes 540,960.
    EXPECT_EQ(rec->events[0].second.position, glm::vec2(540, 960));
    EXPECT_EQ(rec->events[0].second.pointerId, Input::kScriptedPointer);
    EXPECT_EQ(rec->events[1].second.kind, PointerEvent::Kind::Up);
    EXPECT_EQ(rec->events[2].first, 3u);
    EXPECT_EQ(rec->events[2].second.position, glm::vec2(0, 0));
}

TEST(AppHeadless, PrintsTheTwoTimingLinesOnExit) {
    ApplicationOptions o;
    o.headless = true;
    o.frameLimit = 4;
    o.printTimings = true;
    World world;
    testing::internal::CaptureStdout();
    Application(o).Run(world, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_match(out, std::regex("first-frame-ms [0-9]+\\.[0-9]\n"
                                                 "frame-ms [0-9]+\\.[0-9]{6}\n")))
        << out;

    o.printTimings = false;
    testing::internal::CaptureStdout();
    Application(o).Run(world, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Writes down the notifications as words in the order they arrive, so that one comparison checks
// both their order and that none is doubled.
struct Notifications : Component {
    std::vector<std::string> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
};

// This helper hides the engine class of the same name inside this namespace, which is why the
// tests below have to write engine::Window in full.
SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
// SDL keeps motion and button events in different members of one union, so the position must go
// into the member that belongs to the type. Coordinates are window units from the top-left corner,
// as SDL reports them.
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

// Feeds hand-made SDL events to the translator without opening a window. The input reference is
// bound to a system of the world, so world must stay declared before it.
class AppEvents : public ::testing::Test {
protected:
    World world;
    SdlEventTranslator events;
    Input& input = world.GetSystem<Input>();
    void SetUp() override { events.SetSizes({360, 640}, {720, 1280}); }  // a 2x display
    // Steps the world once, which takes in what was handled since the last step, and returns that
    // frame's events as a copy. The copy stays usable when a later call steps the world again.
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
    // Six events went in and four come out: the motion without a button and the touch copy of the
    // mouse press leave nothing behind. The indexes below rely on this count, hence the ASSERT.
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].kind, PointerEvent::Kind::Down);
    // The window point 90,40 doubles to 180,80 in pixels, and y is then measured from the bottom:
    // 1280 - 80 = 1200.
    EXPECT_EQ(frame[0].position, glm::vec2(180, 1200));
    EXPECT_EQ(frame[0].pointerId, 0);
    EXPECT_EQ(frame[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(frame[2].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(frame[2].position, glm::vec2(200, 1200));
    EXPECT_EQ(frame[3].kind, PointerEvent::Kind::Down);
    // SDL gives finger positions as fractions of the window, so they scale straight to pixels:
    // 0.25 * 720 = 180, and 1280 - 0.75 * 1280 = 320.
    EXPECT_EQ(frame[3].position, glm::vec2(180, 320));
    // The mouse is pointer 0, so a finger needs another id or the two would be taken for one
    // pointer.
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
    // The press becomes visible with the step that takes it in and is gone after the next one, so
    // a single Escape counts as back in one frame only.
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
          SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_HIDDEN,
          SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SHOWN})
        EXPECT_TRUE(events.Handle(Window(what), world));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    events.Handle(bg, world);
    bg.type = SDL_APP_DIDENTERBACKGROUND;
    events.Handle(bg, world);
    bg.type = SDL_APP_DIDENTERFOREGROUND;
    events.Handle(bg, world);
    EXPECT_EQ(n.seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "pause",
                                                "resume", "pause", "resume"}));

    // A scripted run follows the window's state but tells the world nothing of it.
    n.seen.clear();
    events.SetTellsAppState(false);
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN})
        EXPECT_TRUE(events.Handle(Window(what), world));
    EXPECT_TRUE(n.seen.empty());
    EXPECT_TRUE(events.Paused());
    EXPECT_FALSE(events.Focused());
    events.SetTellsAppState(true);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(events.Handle(quit, world));
    EXPECT_FALSE(events.Handle(Window(SDL_WINDOWEVENT_CLOSE), world));
}

// Each frame paints the background a colour of its own, so a picture tells which frame
// it shows.
struct FramePainter : Component {
    // Red grows by a tenth per frame and stays within range up to frame 10, so a test that uses
    // more frames needs a smaller step.
    static glm::vec4 ColourOf(uint64_t frame) { return {frame * 0.1f, 0.0f, 1.0f, 1.0f}; }
    void Update() override {
        // The camera has to be on the same object, because the result of GetComponent is used
        // without a check.
        GetComponent<Camera>()->SetBackgroundColor(ColourOf(Time::Current().FrameCount()));
    }
};

TEST(AppWindowed, SavesTheFramesAskedForAndPrintsTimings) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    TempFolder temp("app");
    ApplicationOptions o;
    o.width = 64, o.height = 96;
    o.frameLimit = 4;
    o.printTimings = true;
    o.screenshots = {{2, (temp.Path() / "two.png").string()},
                     {2, (temp.Path() / "two-again.png").string()},
                     {3, (temp.Path() / "three.png").string()}};
    World world;
    testing::internal::CaptureStdout();
    int code = Application(o).Run(world, [&](World& w) {
        auto& camera = w.CreateObject("cam");
        camera.AddComponent<Camera>();
        camera.AddComponent<FramePainter>();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::regex_match(out, std::regex("first-frame-ms [0-9]+\\.[0-9]\n"
                                                 "frame-ms [0-9]+\\.[0-9]{6}\n")))
        << out;
    for (auto [name, frame] : {std::pair{"two.png", 2}, {"two-again.png", 2}, {"three.png", 3}}) {
        auto shot = LoadTexturePng((temp.Path() / name).string());
        ASSERT_TRUE(shot) << name;
        const uint8_t* p = &shot->Pixels()[0];
        EXPECT_NEAR(p[0], FramePainter::ColourOf(frame).r * 255.0f, 1.5f) << name;
        EXPECT_EQ(p[2], 255) << name;
    }
}

// The window takes its icon from the resources when the build made one; without it the
// game starts quietly, with a broken one it says which file is wrong.
TEST(AppWindowed, TakesTheIconFromTheResourcesWhenThereIsOne) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    TempFolder temp("app");
    fs::create_directories(temp.Path() / "ui");
    // The build's own icon would be found first.
    const fs::path generated = Resources::DefaultGeneratedRoot();
    Resources::RemoveSearchRoot(generated);
    Resources::AddSearchRoot(temp.Path());
    // Runs one frame in a world of its own and returns what was said on the console.
    auto run = [] {
        std::vector<std::string> messages;
        ScopedConsoleSink sink([&](LogLevel, const std::string& m, const Object*) {
            // Whether there is a sound device depends on the machine, so messages about sound are
            // left out of the comparison.
            if (m.find("sound") == std::string::npos) messages.push_back(m);
        });
        ApplicationOptions o;
        o.width = 32, o.height = 32;
        o.frameLimit = 1;
        World world;
        EXPECT_EQ(Application(o).Run(world, nullptr), 0);
        // Each run has to look at the folder again, and an icon kept in the cache could hide that
        // the file has changed since.
        Resources::ClearCache();
        return messages;
    };
    EXPECT_EQ(run(), std::vector<std::string>{}) << "no icon";
    SavePng((temp.Path() / "ui" / "icon.png").string(),
            Texture("icon", 16, 16, std::vector<uint8_t>(16 * 16 * 4, 200)));
    EXPECT_EQ(run(), std::vector<std::string>{}) << "a good icon";
    std::ofstream(temp.Path() / "ui" / "icon.png", std::ios::trunc) << "not a picture";
    auto messages = run();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ui/icon"), std::string::npos) << messages[0];
    Resources::RemoveSearchRoot(temp.Path());
    // The search roots are shared by the whole process, so both changes are undone here for the
    // tests that follow.
    Resources::AddSearchRoot(generated);
}

TEST(AppWindowed, RunsFramesAndSavesTheLastOne) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    TempFolder temp("app");
    auto png = (temp / "last.png").string();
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
        // Real frames have no fixed length to compare with, unlike the headless ones, so only the
        // range is checked: never negative and at most a third of a second.
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f / 3.0f);
    }
    auto shot = LoadTexturePng(png);
    // The picture is compared with the Screen and not with 320 x 480, so the test also holds where
    // the window comes out with another size in pixels.
    EXPECT_EQ(shot->Width(), world.GetSystem<Screen>().Width());
    EXPECT_EQ(shot->Height(), world.GetSystem<Screen>().Height());
    const uint8_t* p = &shot->Pixels()[0];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 255);
}

// A picture asked for that cannot be written (its folder went away after the options were
// read) is said on the console and fails the run, while the frames still run to the end.
TEST(AppWindowed, AScreenshotThatCannotBeWrittenFailsTheRun) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    TempFolder temp("app");
    // The folder "gone" is never created, so saving the last frame has to fail.
    const std::string lost = (temp / "gone" / "last.png").string();
    std::vector<std::string> errors;
    ScopedConsoleSink sink([&](LogLevel level, const std::string& m, const Object*) {
        // Only errors are collected, so a notice such as the one about missing sound does not
        // disturb the count of one below.
        if (level == LogLevel::Error) errors.push_back(m);
    });
    ApplicationOptions o;
    o.width = 32, o.height = 32;
    o.frameLimit = 3;
    o.screenshotPath = lost;
    o.screenshots = {{2, (temp / "two.png").string()}};
    World world;
    EXPECT_EQ(Application(o).Run(world, nullptr), 1);
    EXPECT_EQ(world.GetTime().FrameCount(), 3u);
    EXPECT_TRUE(fs::exists(temp / "two.png")) << "the pictures that could be written are";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(lost), std::string::npos) << errors[0];
}

// The scene is set up on a thread of its own while the window is made: there its world is
// the current one and the screen has the size asked for; once the frames run the world is
// current on the calling thread again, and what the setup threw comes out of Run. The sound
// libraries' quietening, an environment change, is made before that thread starts (a change
// made there would race with the window library reading the environment) and is gone after.
TEST(AppWindowed, SetsTheSceneUpBesideTheWindowWithItsWorldCurrent) {
    try {
        engine::Window probe(WindowSettings{64, 64, "probe", false, false});
    } catch (const WindowError& e) {
        GTEST_SKIP() << "no display for the windowed test: " << e.what();
    }
    ApplicationOptions o;
    o.width = 48, o.height = 80;
    o.frameLimit = 2;
    World world;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id setupThread;
    bool worldCurrent = false;
    glm::ivec2 screen(0);
    FrameRecorder* rec = nullptr;
    const bool soundLogChosen = std::getenv("ALSOFT_LOGLEVEL") != nullptr;
    bool quietBeforeTheDevice = false;
    EXPECT_EQ(Application(o).Run(
                  world,
                  [&](World& w) {
                      quietBeforeTheDevice = std::getenv("ALSOFT_LOGLEVEL") != nullptr;
                      setupThread = std::this_thread::get_id();
                      worldCurrent = World::HasCurrent() && &World::Current() == &w;
                      screen = {w.GetSystem<Screen>().Width(), w.GetSystem<Screen>().Height()};
                      rec = &w.CreateObject("rec").AddComponent<FrameRecorder>();
                  }),
              0);
    EXPECT_NE(setupThread, caller);
    EXPECT_TRUE(worldCurrent);
    EXPECT_EQ(screen, glm::ivec2(48, 80));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->steps.size(), 2u) << "the scene set up there runs its frames here";
    EXPECT_EQ(&World::Current(), &world);
    if (!soundLogChosen) {
        EXPECT_TRUE(quietBeforeTheDevice);
        EXPECT_EQ(std::getenv("ALSOFT_LOGLEVEL"), nullptr);
    }

    World other;
    EXPECT_THROW(Application(o).Run(other, [](World&) { throw std::runtime_error("bad scene"); }),
                 std::runtime_error);
}

}  // namespace
