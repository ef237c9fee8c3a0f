#include "engine/app/WebPlatform.h"

#if defined(__EMSCRIPTEN__)

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/app/Window.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/ui/RectTransform.h"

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

GameObject* FindBelow(const Transform& at, std::string_view name) {
    if (at.GetGameObject().Name() == name) return &at.GetGameObject();
    GameObject* found = nullptr;
    at.ForEachChild([&](const Transform& child) {
        if (!found) found = FindBelow(child, name);
    });
    return found;
}

// "StartPanel/StartButton": the first object named StartPanel, then its child StartButton.
GameObject* FindPath(World& world, std::string_view path) {
    std::vector<std::string_view> names;
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    GameObject* at = nullptr;
    for (const Transform* root : world.Roots())
        if (!at) at = FindBelow(*root, names[0]);
    for (size_t i = 1; at && i < names.size(); ++i) {
        GameObject* child = nullptr;
        at->GetTransform().ForEachChild([&](const Transform& c) {
            if (!child && c.GetGameObject().Name() == names[i]) child = &c.GetGameObject();
        });
        at = child;
    }
    return at;
}

}  // namespace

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
    world.GetSystem<Screen>().SetSize(drawable.x, drawable.y);
    if (setup) setup(world);
    s_loop.world = &world;
    // 0: at the display's refresh, from the browser's animation frames.
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 1);
    return 0;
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
// Where a UI element is drawn, so the page's tests tap what the scene puts there: "x y w h"
// in drawable pixels from the top left of the canvas, or "" when the scene has no active
// element by that path.
EMSCRIPTEN_KEEPALIVE const char* tapfall_element_rect(const char* path) {
    static std::string out;
    out.clear();
    engine::World* world = engine::s_loop.world;
    engine::GameObject* go = world ? engine::FindPath(*world, path) : nullptr;
    const auto* rect =
        go && go->ActiveInHierarchy() ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (const auto r = rect ? rect->ScreenRect() : std::nullopt) {
        const float height = float(world->GetSystem<engine::Screen>().Height());
        out = std::to_string(r->min.x) + " " + std::to_string(height - r->Max().y) + " " +
              std::to_string(r->size.x) + " " + std::to_string(r->size.y);
    }
    return out.c_str();
}
}

#endif
