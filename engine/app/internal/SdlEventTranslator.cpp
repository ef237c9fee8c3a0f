/*
 * Window::PumpEvents feeds each polled event to Handle, which pushes pointer, submit and back
 * input straight into Input and routes pause and focus through SetPaused and SetFocused. Positions
 * come out in drawable pixels with y growing upwards, so SetSizes has to be called again whenever
 * the window changes, before the next pointer event is converted. Handle's false only reports a
 * close request: PumpEvents goes on draining the queue after it.
 */
#include "engine/app/internal/SdlEventTranslator.h"

#include <algorithm>

#include "engine/app/Input.h"
#include "engine/render/Screen.h"

namespace engine {

void SdlEventTranslator::SetSizes(glm::ivec2 windowPoints, glm::ivec2 drawablePixels) {
    // At least 1 in each direction, since MouseToPixels divides by the window size and a window
    // can report zero.
    m_window = glm::max(windowPoints, glm::ivec2(1));
    m_drawable = glm::max(drawablePixels, glm::ivec2(1));
}

glm::vec2 SdlEventTranslator::MouseToPixels(int x, int y) const {
    glm::vec2 scale = glm::vec2(m_drawable) / glm::vec2(m_window);
    // SDL counts mouse positions in window points from the top left. With a 720 x 1280 window and
    // a 1440 x 2560 drawable, (100, 200) becomes (200, 2160).
    return {float(x) * scale.x, float(m_drawable.y) - float(y) * scale.y};
}

glm::vec2 SdlEventTranslator::FingerToPixels(float x, float y) const {
    // Finger positions arrive as fractions of the window, so the size in points plays no part:
    // (0.25, 0.25) on a 720 x 1280 drawable is (180, 960).
    return {x * float(m_drawable.x), (1.0f - y) * float(m_drawable.y)};
}

void SdlEventTranslator::SetPaused(World& world, bool paused) {
    if (paused == m_paused) return;
    // Recorded even when the world is not told, so Paused() keeps following the window during a
    // scripted run.
    m_paused = paused;
    if (m_tellsAppState) world.SendApplicationPause(paused);
}

void SdlEventTranslator::SetFocused(World& world, bool focused) {
    if (focused == m_focused) return;
    m_focused = focused;
    if (m_tellsAppState) world.SendApplicationFocus(focused);
}

namespace {
// Touch finger ids are 64-bit and arbitrary; pointer 0 is the mouse.
int PointerOf(SDL_FingerID finger) {
    // The remainder is at most 0x7FFFFFFE, so adding 1 keeps the result within a positive int and
    // clear of the mouse's 0. The unsigned cast keeps a negative id from giving a negative
    // remainder.
    return int(uint64_t(finger) % 0x7FFFFFFF) + 1;
}
}  // namespace

bool SdlEventTranslator::Handle(const SDL_Event& e, World& world) {
    Input& input = world.GetSystem<Input>();
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as fingers; the synthesised mouse copy would double them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Set before the push, which reads it for the kind; motion is passed on only while it
            // holds, so hovering sends nothing.
            m_mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
            input.Push({m_mouseDown ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                        MouseToPixels(e.button.x, e.button.y), 0});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
            input.Push({PointerEvent::Kind::Move, MouseToPixels(e.motion.x, e.motion.y), 0});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                        : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                 : PointerEvent::Kind::Move;
            input.Push(
                {kind, FingerToPixels(e.tfinger.x, e.tfinger.y), PointerOf(e.tfinger.fingerId)});
            break;
        }
        case SDL_KEYDOWN:
            // A held key repeats its key-down event; without this it would tap again and again.
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_SPACE:
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    input.Tap(KeyboardTapPosition());
                    input.PushSubmit();
                    break;
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    input.PushBack();
                    break;
                default:
                    break;
            }
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    SetFocused(world, true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    SetFocused(world, false);
                    break;
                // A hidden window is how a browser tab goes to the background (another
                // tab, the phone's home button, the screen turned off).
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetPaused(world, true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    SetPaused(world, false);
                    break;
                default:
                    break;
            }
            break;
        // Phones send both the will and the did event for one change; the second finds the state
        // already set and does nothing.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            SetPaused(world, true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(world, false);
            break;
        case SDL_APP_TERMINATING:
            return false;
        default:
            break;
    }
    return true;
}

}  // namespace engine
