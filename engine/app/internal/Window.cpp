#include "engine/app/internal/Window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "engine/render/Screen.h"

namespace engine {

namespace {

const char* const kNoDisplayAdvice =
    "; run with --headless, or under xvfb-run on a machine without one";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The video library's own choice of driver, or nothing. Without one it tries every driver
// it has, down to those that show nothing; a window nobody sees would leave the game
// running for ever, so those are used only when asked for by name.
void StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    const bool chosen = IsSet("SDL_VIDEODRIVER");
#if !defined(__EMSCRIPTEN__)
    // A page's canvas is its display; a desktop's is named by these.
    if (!chosen && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
        throw WindowError(std::string("no display can be opened (neither DISPLAY nor "
                                      "WAYLAND_DISPLAY is set)") +
                          kNoDisplayAdvice);
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("no display can be opened (") + SDL_GetError() + ")" +
                          kNoDisplayAdvice);
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!chosen && (name == "offscreen" || name == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        const std::string display = IsSet("DISPLAY") ? std::getenv("DISPLAY") : "";
        throw WindowError("no display can be opened (" +
                          (display.empty() ? std::string("the Wayland display did not open")
                                           : "the display " + display + " did not open") +
                          ")" + kNoDisplayAdvice);
    }
}

#if !defined(__EMSCRIPTEN__)
// While the window and its context are made, a request the X server refuses (a GL driver
// that did not load asks for what the server lacks) would end the process inside the
// display library with its own words. The handler keeps the first refusal instead, so
// that the failed step is reported as the game's error. The library is reached by name
// at run time: only the window library itself links it.
class XErrorGuard {
public:
    using Handler = int (*)(void*, void*);
    XErrorGuard() {
        m_set = reinterpret_cast<Handler (*)(Handler)>(dlsym(RTLD_DEFAULT, "XSetErrorHandler"));
        if (m_set) m_previous = m_set(&Refused);
    }
    ~XErrorGuard() {
        if (m_set) m_set(m_previous);
    }
    XErrorGuard(const XErrorGuard&) = delete;
    XErrorGuard& operator=(const XErrorGuard&) = delete;
    static bool Refused() { return s_refused; }

private:
    static int Refused(void*, void*) {
        s_refused = true;
        return 0;
    }
    static inline bool s_refused = false;
    Handler (*m_set)(Handler) = nullptr;
    Handler m_previous = nullptr;
};
#endif

// What a failed window or context says beyond the library's words: a limit on the
// address space (ulimit -v) is the likeliest cause when one is set, as the GL driver
// alone maps hundreds of megabytes.
std::string LimitNote() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    return "; the address space is limited to " + std::to_string(limit.rlim_cur >> 20) +
           " MB (ulimit -v), which may be too little for the GL driver: raise the limit, or run "
           "with --headless";
}

}  // namespace

Window::Window(const WindowSettings& settings) : m_es(settings.es) {
    StartVideo();
#if !defined(__EMSCRIPTEN__)
    const XErrorGuard guard;
#endif
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        m_es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, m_es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!m_window) {
        throw WindowError(std::string("cannot create the window: ") + SDL_GetError() + LimitNote());
    }
    m_context = SDL_GL_CreateContext(m_window);
#if !defined(__EMSCRIPTEN__)
    if (m_context && XErrorGuard::Refused()) {
        SDL_GL_DeleteContext(m_context);
        m_context = nullptr;
        SDL_SetError("the display refused a request of the GL driver");
    }
#endif
    if (!m_context) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(m_window);
        throw WindowError(std::string("cannot create an OpenGL ") + (m_es ? "ES 3.0" : "3.3 core") +
                          " context: " + why + LimitNote() +
                          " (LIBGL_DEBUG=verbose shows the GL driver's own messages)");
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    m_events.SetSizes({w, h}, DrawableSize());
}

Window::~Window() {
    SDL_GL_DeleteContext(m_context);
    SDL_DestroyWindow(m_window);
    // SDL's video stays up for the rest of the process: closing it unloads the GL driver
    // and drops the session-bus connection, which costs the next window a full start-up
    // and leaves the driver's and the bus library's own allocations unreachable.
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {w, h};
}

void Window::UpdateSizes(World& world) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    glm::ivec2 drawable = DrawableSize();
    m_events.SetSizes({w, h}, drawable);
    world.GetSystem<Screen>().SetSize(drawable.x, drawable.y);
}

bool Window::PumpEvents(World& world) {
    UpdateSizes(world);
    // A close request only clears the flag; the queue is still emptied, so later events in it
    // reach the world.
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_RESIZED))
            UpdateSizes(world);
        if (!m_events.Handle(e, world)) open = false;
    }
    return open;
}

void Window::Resize(glm::ivec2 points, World& world) {
    SDL_SetWindowSize(m_window, points.x, points.y);
    UpdateSizes(world);
}

void Window::Swap() {
    SDL_GL_SwapWindow(m_window);
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(m_window, m_context);
}

bool Window::SetSwapInterval(int interval) {
    // Acts on the current context; SDL answers with a nonzero result when the interval is not
    // supported.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::SetIcon(const Texture& icon) {
    // Four bytes a pixel: 64 x 64 needs 16384. The product is formed in size_t so large sizes do
    // not overflow int. An empty or short image leaves the icon unchanged.
    if (icon.Width() <= 0 || icon.Height() <= 0 ||
        icon.Pixels().size() < size_t(icon.Width()) * size_t(icon.Height()) * 4)
        return;
    // SDL copies the pixels, so the surface may borrow them for the call.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(icon.Pixels().data()), icon.Width(), icon.Height(), 32,
        icon.Width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

bool Window::Minimised() const {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

}  // namespace engine
