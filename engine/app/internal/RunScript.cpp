#include "engine/app/internal/RunScript.h"

#include "engine/app/Input.h"
#include "engine/render/Screen.h"

namespace engine {

glm::vec2 ReferencePointToScreen(glm::vec2 reference, glm::ivec2 screen) {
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

void RunScript::BeforeStep(World& world, uint64_t frame) const {
    const Screen& screen = world.GetSystem<Screen>();
    for (const ScriptedBackground& away : m_options.backgrounds) {
        if (away.frame == frame) {
            world.SendApplicationPause(true);
            world.SendApplicationFocus(false);
        } else if (away.frame + away.frames == frame) {
            world.SendApplicationFocus(true);
            world.SendApplicationPause(false);
        }
    }
    for (uint64_t back : m_options.backs)
        if (back == frame) world.GetSystem<Input>().PushBack();
    for (const ScriptedTap& tap : m_options.taps)
        if (tap.frame == frame)
            world.GetSystem<Input>().Tap(
                ReferencePointToScreen(tap.position, {screen.Width(), screen.Height()}),
                Input::kScriptedPointer);
}

}  // namespace engine
