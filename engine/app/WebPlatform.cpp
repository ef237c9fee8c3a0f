#include "engine/app/WebPlatform.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "engine/app/Input.h"
#include "engine/app/Platform.h"
#include "engine/app/internal/Window.h"
#include "engine/core/Console.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace {

// Mounted by the page script before main runs.
constexpr const char* kLastingFolder = "/persistent";

struct BrowserLoop {
    World* world = nullptr;
    WindowSettings settings;
    std::unique_ptr<Window> window;
    double previousMs = 0.0;
    bool first = true;
    // The next frame comes after a wait (the context was lost): it takes one step, as the
    // first does, not the time the wait lasted.
    bool resumed = false;
    // The page's history went back: that Back is pressed at the next frame, and only while
    // that frame runs does a Back from the first screen leave the page.
    bool historyBackQueued = false;
    bool historyBackNow = false;
    int holds = 0;  // tapfall_hold
};

BrowserLoop s_loop;

// The window and the renderer's GL objects. False when the browser gives no WebGL 2
// context after all (the page was told).
bool MakeWindow(World& world) {
    try {
        s_loop.window = std::make_unique<Window>(s_loop.settings);
        world.GetSystem<RenderSystem>().AttachGraphics(true);
    } catch (const std::exception& e) {
        Console::Error(std::string(e.what()) + " (the browser needs WebGL 2)");
        // The page's loader checked already, but a browser may offer the context to a test
        // and still refuse to make one.
        EM_ASM({
            if (Module.onNoWebGL) Module.onNoWebGL();
        });
        return false;
    }
    const glm::ivec2 drawable = s_loop.window->DrawableSize();
    world.GetSystem<Screen>().SetSize(drawable.x, drawable.y);
    return true;
}

void Frame(void*) {
    BrowserLoop& loop = s_loop;
    World& world = *loop.world;
    if (!loop.window) {
        if (!MakeWindow(world)) emscripten_cancel_main_loop();
        return;
    }
    const double nowMs = emscripten_get_now();
    RenderSystem& render = world.GetSystem<RenderSystem>();
    if (!loop.window->PumpEvents(world) || world.QuitRequested()) {
        // A page is not closed by its program: stop drawing and leave the last frame.
        render.DetachGraphics();
        emscripten_cancel_main_loop();
        return;
    }
    // A hidden tab gets no frames at all; the gap is clamped like a desktop stall.
    float dt = loop.first || loop.resumed
                   ? Application::HeadlessStep(world.GetTime().TargetFrameRate())
                   : float((nowMs - loop.previousMs) / 1000.0);
    dt = std::clamp(dt, 0.0f, 1.0f / 3.0f);
    loop.previousMs = nowMs;
    loop.resumed = false;
    loop.historyBackNow = std::exchange(loop.historyBackQueued, false);
    world.Step(dt);
    loop.historyBackNow = false;
    loop.window->Swap();
    if (loop.first) {
        loop.first = false;
        // The load screen stays up until there is a frame to replace it.
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

}  // namespace

std::map<std::string, PageQuery>& PageQueries() {
    static std::map<std::string, PageQuery> queries;
    return queries;
}

void SetPageQuery(const std::string& name, PageQuery query) {
    PageQueries()[name] = std::move(query);
}

int RunInBrowser(World& world, const ApplicationOptions& options,
                 const std::function<void(World&)>& setup) {
    // No worker threads on the page (they would need shared memory and special headers).
    Resources::SetAsyncLoadMode(AsyncLoadMode::MainThread);
    // This C library starts with a file-creation mask that takes every permission away,
    // so saved files would come out unreadable; take the usual one.
    umask(022);
    if (!options.dataDir) SetDataDirectory(kLastingFolder);
    SetDataFileListener([](const std::filesystem::path&) {
        EM_ASM({
            if (Module.persistData) Module.persistData();
        });
    });
    SetUnreadableFileListener([](const std::filesystem::path& file, bool copyKept) {
        EM_ASM(
            {
                if (Module.onDataUnreadable) Module.onDataUnreadable(UTF8ToString($0), !!$1);
            },
            file.filename().c_str(), int(copyKept));
    });
    SetBackFromFirstScreenListener([] {
        if (!s_loop.historyBackNow) return;
        EM_ASM({
            if (Module.onBackLeaves) Module.onBackLeaves();
        });
    });

    // The page sizes the canvas with CSS; the window takes that size in CSS pixels and
    // draws at the device's pixel ratio. The scene is laid out for that size before the
    // window is made.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    s_loop.settings = WindowSettings{std::max(1, int(cssWidth)), std::max(1, int(cssHeight)),
                                     options.title, true, true};
    const double ratio = emscripten_get_device_pixel_ratio();
    world.GetSystem<Screen>().SetSize(std::max(1, int(cssWidth * ratio)),
                                      std::max(1, int(cssHeight * ratio)));
    s_loop.world = &world;
    // The page tells the margins now, so the first scene lays itself out inside them from
    // its first frame on, and again whenever they change (a turn of the phone, a resize).
    EM_ASM({
        if (Module.watchSafeArea) Module.watchSafeArea();
    });
    // Start-up comes in pieces, each a task of its own, with the page's own work between
    // them: a phone's browser stays responsive, and none of them is one long block. This
    // one loads the scene; the first animation frame makes the window and its GL objects;
    // the next is the game's first frame.
    if (setup) setup(world);
    // 0: at the display's refresh, from the browser's animation frames.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    return 0;
}

void Vibrate(const std::vector<int>& pattern) {
    if (pattern.empty()) return;
    // Browsers without it (desktops, some phones) have no navigator.vibrate.
    EM_ASM(
        {
            if (typeof navigator.vibrate == 'function')
                navigator.vibrate(Array.from(HEAP32.subarray($0 >> 2, ($0 >> 2) + $1)));
        },
        pattern.data(), static_cast<int>(pattern.size()));
}

}  // namespace engine

// What the page and its tests may read of the running game.
extern "C" {
EMSCRIPTEN_KEEPALIVE double tapfall_frame_time() {
    return engine::s_loop.world ? engine::s_loop.world->GetTime().FrameTime() : 0.0;
}
EMSCRIPTEN_KEEPALIVE double tapfall_frame_count() {
    return engine::s_loop.world ? double(engine::s_loop.world->GetTime().FrameCount()) : 0.0;
}
// The page script calls this once it read in the files another tab of the page kept: what
// the game holds from them is read again and merged.
EMSCRIPTEN_KEEPALIVE void tapfall_data_changed_elsewhere() {
    engine::ReloadDataFiles();
}
// The browser's Back (or a phone's back gesture) took the page's own history entry: the
// game hears it as its back key at the next frame, and the page leaves itself only when
// that finds nothing to close (BackFromFirstScreen).
EMSCRIPTEN_KEEPALIVE void tapfall_back_from_history() {
    if (!engine::s_loop.world) return;
    engine::s_loop.historyBackQueued = true;
    engine::s_loop.world->GetSystem<engine::Input>().PushBack();
}
// The page holds the game (bit 1: its WebGL context was lost, as a phone takes it from a
// page in the background; bit 2: the phone is on its side, where the page asks for it
// upright): no frame runs, so nothing in the game moves, until every hold is let go. The
// first frame after takes one step, not the time the hold lasted.
EMSCRIPTEN_KEEPALIVE void tapfall_hold(int reason, int held) {
    if (!engine::s_loop.world) return;
    const int before = engine::s_loop.holds;
    engine::s_loop.holds = held ? before | reason : before & ~reason;
    if (!before && engine::s_loop.holds) emscripten_pause_main_loop();
    if (before && !engine::s_loop.holds) {
        engine::s_loop.resumed = true;
        emscripten_resume_main_loop();
    }
}
// The context is back, empty: every GL object is made again, and the frames go on from the
// screen they left once no other hold stays. Returns 0 when the objects could not be made
// (the page then stops).
EMSCRIPTEN_KEEPALIVE int tapfall_graphics_restored() {
    if (!engine::s_loop.world) return 1;
    try {
        engine::s_loop.world->GetSystem<engine::RenderSystem>().RemakeGraphics();
    } catch (const std::exception& e) {
        engine::Console::Error(std::string("the graphics could not be made again: ") + e.what());
        return 0;
    }
    tapfall_hold(1, 0);
    return 1;
}
// The page's safe-area insets on the canvas (what a notch, rounded corners or the gesture
// bar cover), in drawable pixels.
EMSCRIPTEN_KEEPALIVE void tapfall_set_safe_area_insets(double left, double bottom, double right,
                                                       double top) {
    // The page starts telling once the world is set (RunInBrowser).
    if (engine::s_loop.world)
        engine::s_loop.world->GetSystem<engine::Screen>().SetSafeAreaInsets(
            glm::vec4(float(left), float(bottom), float(right), float(top)));
}
// A question SetPageQuery registered; "" when there is none by that name or no world yet.
// The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* tapfall_query(const char* name, const char* argument) {
    static std::string answer;
    answer.clear();
    auto& queries = engine::PageQueries();
    if (auto it = queries.find(name); it != queries.end() && engine::s_loop.world)
        answer = it->second(*engine::s_loop.world, argument);
    return answer.c_str();
}
}

#endif
