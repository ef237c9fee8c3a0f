#pragma once
// A window with an OpenGL context (3.3 core, or ES 3.0 when asked), high-density aware:
// the world's screen size is the drawable size in pixels.

#include <glm/glm.hpp>
#include <stdexcept>
#include <string>

#include "engine/app/internal/SdlEventTranslator.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"

struct SDL_Window;

namespace engine {

// No display, no GL driver, or no context of the wanted version.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowSettings {
    int width = 720;  // screen points
    int height = 1280;
    std::string title = "Tapfall";
    bool es = false;
    bool resizable = true;
};

class Window {
public:
    explicit Window(const WindowSettings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsEs() const { return m_es; }
    glm::ivec2 DrawableSize() const;
    // Sets the screen's size and hands every pending event to the world; returns false
    // once the window is asked to close.
    bool PumpEvents(World& world);
    void Swap();
    // Asks for a new size in screen points, as a drag of the window's corner would, and
    // gives the world the size the window has now (the rest comes with its events).
    void Resize(glm::ivec2 points, World& world);
    // Makes this window's context the one GL calls go to (needed with several windows).
    void MakeCurrent();
    // 1: wait for the display's refresh; 0: do not. Returns false when the driver refuses.
    bool SetSwapInterval(int interval);
    bool Minimised() const;
    // The picture the desktop shows for the window (RGBA rows top to bottom).
    void SetIcon(const Texture& icon);
    SdlEventTranslator& Events() { return m_events; }

private:
    void UpdateSizes(World& world);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_es = false;
    SdlEventTranslator m_events;
};

}  // namespace engine
