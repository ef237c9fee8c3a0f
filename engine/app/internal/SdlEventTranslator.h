#pragma once
// Turns SDL events into what the world understands: pointer events and the back key for
// Input, the drawable size for Screen, and the application's pause and focus
// notifications (window minimised or focus lost on desktop; background and foreground on
// phones). Each notification is sent only when its state changes.

#include <SDL2/SDL.h>

#include <glm/glm.hpp>

#include "engine/core/World.h"

namespace engine {

class SdlEventTranslator {
public:
    // The window's size in screen points and its drawable size in pixels (they differ on
    // high-density displays).
    void SetSizes(glm::ivec2 windowPoints, glm::ivec2 drawablePixels);
    // The point a keyboard tap lands on: the centre of the play area (the whole screen).
    glm::vec2 KeyboardTapPosition() const { return glm::vec2(m_drawable) * 0.5f; }

    // Returns false for an event that asks the application to close.
    bool Handle(const SDL_Event& event, World& world);

    bool Paused() const { return m_paused; }
    bool Focused() const { return m_focused; }
    // A scripted run keeps to its script: the window's own pause and focus changes (another
    // window taking the focus, a desktop hiding it) are still followed here but not told to
    // the world, so the run means the same on every machine. The script plans its own.
    void SetTellsAppState(bool tells) { m_tellsAppState = tells; }

private:
    glm::vec2 MouseToPixels(int x, int y) const;
    glm::vec2 FingerToPixels(float x, float y) const;
    void SetPaused(World& world, bool paused);
    void SetFocused(World& world, bool focused);

    glm::ivec2 m_window{720, 1280};
    glm::ivec2 m_drawable{720, 1280};
    bool m_paused = false;
    bool m_focused = true;
    bool m_mouseDown = false;
    bool m_tellsAppState = true;
};

}  // namespace engine
