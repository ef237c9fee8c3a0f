#include "engine/app/WebPlatform.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>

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
    std::unique_ptr<Window> window;
    double previousMs = 0.0;
    bool first = true;
};

BrowserLoop s_loop;

void Frame(void*) {
    BrowserLoop& loop = s_loop;
    World& world = *loop.world;
    const double nowMs = emscripten_get_now();
    RenderSystem& render = world.GetSystem<RenderSystem>();
    if (!loop.window->PumpEvents(world) || world.QuitRequested()) {
        // A page is not closed by its program: stop drawing and leave the last frame.
        render.DetachGraphics();
        emscripten_cancel_main_loop();
        return;
    }
    // A hidden tab gets no frames at all; the gap is clamped like a desktop stall.
    float dt = loop.first ? Application::HeadlessStep(world.GetTime().TargetFrameRate())
                          : float((nowMs - loop.previousMs) / 1000.0);
    dt = std::clamp(dt, 0.0f, 1.0f / 3.0f);
    loop.previousMs = nowMs;
    world.Step(dt);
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

    // The page sizes the canvas with CSS; the window takes that size in CSS pixels and
    // draws at the device's pixel ratio.
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    WindowSettings settings{std::max(1, int(cssWidth)), std::max(1, int(cssHeight)), options.title,
                            true, true};
    RenderSystem& render = world.GetSystem<RenderSystem>();
    try {
        s_loop.window = std::make_unique<Window>(settings);
        render.AttachGraphics(true);
    } catch (const std::exception& e) {
        Console::Error(std::string(e.what()) + " (the browser needs WebGL 2)");
        // The page tells the player; its loader checked already, but a browser may offer
        // the context to a test and still refuse to make one.
        EM_ASM({
            if (Module.onNoWebGL) Module.onNoWebGL();
        });
        return 1;
    }
    glm::ivec2 drawable = s_loop.window->DrawableSize();
    Screen& screen = world.GetSystem<Screen>();
    screen.SetSize(drawable.x, drawable.y);
    s_loop.world = &world;
    // The page tells the margins now, so the first scene lays itself out inside them from
    // its first frame on, and again whenever they change (a turn of the phone, a resize).
    EM_ASM({
        if (Module.watchSafeArea) Module.watchSafeArea();
    });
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
