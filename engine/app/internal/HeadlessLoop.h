#pragma once
// The frame loop without a display: every step is 1 / target frame rate, as fast as the
// machine goes.

#include <functional>

#include "engine/app/ApplicationOptions.h"
#include "engine/core/World.h"

namespace engine {

// The exit code, as Application::Run returns it.
int RunHeadless(World& world, const ApplicationOptions& options,
                const std::function<void(World&)>& setup);

}  // namespace engine
