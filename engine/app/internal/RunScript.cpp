/*
 * Scans the planned lists afresh on each call, so no progress is kept between frames. The windowed
 * loop asks ResizeOn first and calls BeforeStep after it, so a tap on the same frame is placed
 * against the size the window has by then. That loop counts its frames from 1.
 */
#include "engine/app/internal/RunScript.h"

#include "engine/app/Input.h"
#include "engine/render/Screen.h"

namespace engine {

glm::vec2 ReferencePointToScreen(glm::vec2 reference, glm::ivec2 screen) {
    // The offset from the reference centre is scaled and added to the fitted centre: with a 720 x
    // 1280 reference and a scale of 1.5, (360, 740) is (0, 100) off centre and lands (0, 150) from
    // fit.centre.
    const CanvasFit fit = FitCanvas(glm::vec2(screen), glm::vec4(0.0f), kCanvasReferenceResolution,
                                    kCanvasMatchWidthOrHeight, kCanvasScaleMode);
    return fit.centre + (reference - fit.reference * 0.5f) * fit.scale;
}

std::optional<glm::ivec2> RunScript::ResizeOn(uint64_t frame) const {
    std::optional<glm::ivec2> size;
    for (const ScriptedResize& resize : m_options.resizes)
        if (resize.frame == frame) size = glm::ivec2(resize.width, resize.height);
    return size;
}

glm::vec2 RunScript::PlaceOf(const ScriptedTap& tap) const {
    if (tap.kind != ScriptedTap::Kind::Release) return tap.position;
    // Where the last press before it went down.
    const ScriptedTap* press = nullptr;
    // The list need not be sorted by frame. With presses at 5 and 20, a release at 12 takes the
    // place of the one at 5; on equal frames the later entry wins.
    for (const ScriptedTap& t : m_options.taps)
        if (t.kind == ScriptedTap::Kind::Press && t.frame <= tap.frame &&
            (!press || t.frame >= press->frame))
            press = &t;
    return press ? press->position : tap.position;
}

void RunScript::BeforeStep(World& world, uint64_t frame) const {
    const Screen& screen = world.GetSystem<Screen>();
    for (const ScriptedBackground& away : m_options.backgrounds) {
        if (away.frame == frame) {
            world.SendApplicationPause(true);
            world.SendApplicationFocus(false);
        } else if (away.frame + away.frames == frame) {
            // The return mirrors the departure in reverse order: planned at frame 10 for 5 frames,
            // the pause goes out on 10 and this on 15.
            world.SendApplicationFocus(true);
            world.SendApplicationPause(false);
        }
    }
    for (uint64_t back : m_options.backs)
        if (back == frame) world.GetSystem<Input>().PushBack();
    Input& input = world.GetSystem<Input>();
    for (const ScriptedTap& tap : m_options.taps) {
        if (tap.frame != frame) continue;
        const glm::vec2 at =
            ReferencePointToScreen(PlaceOf(tap), {screen.Width(), screen.Height()});
        switch (tap.kind) {
            case ScriptedTap::Kind::Tap:
                input.Tap(at, Input::kScriptedPointer);
                break;
            case ScriptedTap::Kind::Press:
                input.Push({PointerEvent::Kind::Down, at, Input::kScriptedPointer});
                break;
            case ScriptedTap::Kind::Release:
                input.Push({PointerEvent::Kind::Up, at, Input::kScriptedPointer});
                break;
        }
    }
}

}  // namespace engine
