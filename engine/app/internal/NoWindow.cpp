// The frame loop of programs built without the window library: they run headless only.
#include "engine/app/internal/WindowedLoop.h"
#include "engine/core/Console.h"

namespace engine {

int RunWindowed(World&, const ApplicationOptions&, const std::function<void(World&)>&) {
    Console::Error(
        "this program was built without a window; run it headless (ApplicationOptions::headless)");
    return 1;
}

}  // namespace engine
