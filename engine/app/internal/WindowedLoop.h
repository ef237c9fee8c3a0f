#pragma once
// The frame loop in an SDL window with an OpenGL context: the step is the real time between
// frames (at most 1/3 s), paced to the world's target frame rate, and a scripted run steps
// as a headless one does.

#include <functional>

#include "engine/app/ApplicationOptions.h"
#include "engine/core/World.h"

namespace engine {

// The exit code, as Application::Run returns it.
int RunWindowed(World& world, const ApplicationOptions& options,
                const std::function<void(World&)>& setup);

}  // namespace engine
