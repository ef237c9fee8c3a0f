#pragma once
// Runs a world: sets up the screen, calls the caller's setup, then steps frames until the
// world asks to quit, the window closes, or a frame limit is reached.
//
// Windowed (WindowedLoop): an SDL window with an OpenGL context; the step is the real time
// between frames (at most 1/3 s, so a stall does not turn into a jump), paced to the
// world's target frame rate (0: the display's refresh when the driver offers it, else as
// fast as it can). Headless (HeadlessLoop): no display and no sound card; every step is
// 1 / target frame rate (1/60 s when the rate is 0), as fast as the machine goes. On a web
// page the browser owns the frame loop (WebPlatform).
//
// Either way the options can script a run (RunScript): taps on given frames, trips to the
// background, screenshots of given frames (windowed), and the two timing lines the
// baseline programs print (FrameTimings).
//
// Tests and tools that need finer control step the world themselves (World::Step).

#include <functional>
#include <utility>

#include "engine/app/ApplicationOptions.h"
#include "engine/core/World.h"

namespace engine {

class Application {
public:
    explicit Application(ApplicationOptions options) : m_options(std::move(options)) {}

    // Returns the process exit code: 0; 1 when the window or graphics could not start or a
    // screenshot asked for could not be written (the reason goes to the console).
    int Run(World& world, const std::function<void(World&)>& setup);

    const ApplicationOptions& Options() const { return m_options; }

    // The step a headless frame takes for this target frame rate.
    static float HeadlessStep(int targetFrameRate);

private:
    ApplicationOptions m_options;
};

}  // namespace engine
