#pragma once
// Plays the scripted part of a run: on each frame, before it steps, the trips to the
// background and the taps the options planned for it, told to the world as the device
// would tell them.

#include <glm/glm.hpp>
#include <optional>

#include "engine/app/ApplicationOptions.h"
#include "engine/core/World.h"

namespace engine {

// A point in canvas reference units (the default root Canvas: 720 x 1280, matched to the
// screen's height, centred) in screen pixels.
glm::vec2 ReferencePointToScreen(glm::vec2 reference, glm::ivec2 screen);

class RunScript {
public:
    explicit RunScript(const ApplicationOptions& options) : m_options(options) {}

    // Whether anything is planned: a scripted windowed run steps as a headless one does.
    bool Scripted() const {
        return !m_options.taps.empty() || !m_options.backgrounds.empty() ||
               !m_options.resizes.empty();
    }
    // The size the screen is to take at the start of `frame` (the last one planned for it).
    std::optional<glm::ivec2> ResizeOn(uint64_t frame) const;
    // What is planned for `frame`, sent before the world steps it.
    void BeforeStep(World& world, uint64_t frame) const;

private:
    glm::vec2 PlaceOf(const ScriptedTap& tap) const;

    const ApplicationOptions& m_options;
};

}  // namespace engine
