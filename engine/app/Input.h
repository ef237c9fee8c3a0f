#pragma once
// What the player did this frame: pointer presses and releases (mouse or touch, or a
// synthetic tap from a test), the back key, and the submit key (Space or Enter, which
// also taps the screen's centre: a panel with a default action takes it from there). The
// application back-end (windowed or headless) fills it before each frame step; systems such as UI
// dispatch read it.
//
// Screen positions are in pixels with the origin at the bottom-left corner, y up.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/World.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Up, Move };
    Kind kind = Kind::Down;
    glm::vec2 position{0.0f};
    int pointerId = 0;  // 0 for the mouse, touch finger ids otherwise
};

class Input : public WorldSystem {
public:
    explicit Input(World&) {}
    // The pointer of the application's scripted taps (--tap): neither the mouse nor a
    // finger, so a scripted tap never ends a real press.
    static constexpr int kScriptedPointer = -1;
    int Order() const override { return -1000; }

    // Queued for the next frame step; a press and release in one call is a tap.
    void Push(const PointerEvent& e) { m_queued.push_back(e); }
    void Tap(glm::vec2 position, int pointerId = 0) {
        Push({PointerEvent::Kind::Down, position, pointerId});
        Push({PointerEvent::Kind::Up, position, pointerId});
    }
    void PushBack() { m_backQueued = true; }
    void PushSubmit() { m_submitQueued = true; }

    // The events of the current frame, in the order they happened.
    const std::vector<PointerEvent>& Events() const { return m_frame; }
    bool BackPressed() const { return m_back; }
    // Whoever acted on this frame's back key keeps it from those after it.
    void TakeBack() { m_back = false; }
    bool SubmitPressed() const { return m_submit; }
    void TakeSubmit() { m_submit = false; }

    void BeforeUpdate(float) override {
        m_frame = std::move(m_queued);
        m_queued.clear();
        m_back = m_backQueued;
        m_backQueued = false;
        m_submit = m_submitQueued;
        m_submitQueued = false;
    }

    static Input& Current() { return World::Current().GetSystem<Input>(); }

private:
    std::vector<PointerEvent> m_queued;
    std::vector<PointerEvent> m_frame;
    bool m_backQueued = false;
    bool m_back = false;
    bool m_submitQueued = false;
    bool m_submit = false;
};

}  // namespace engine
