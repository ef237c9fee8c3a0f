/*
 * Picks the loop that plays a world, browser, headless or windowed, from the build and the
 * options, and works out the headless step.
 */
#include "engine/app/Application.h"

#include "engine/app/WebPlatform.h"
#include "engine/app/internal/HeadlessLoop.h"
#include "engine/app/internal/WindowedLoop.h"

namespace engine {

float Application::HeadlessStep(int targetFrameRate) {
    // A rate of 50 gives 0.02 s; zero or less falls back to 1/60 s, so nothing divides by zero.
    return targetFrameRate > 0 ? 1.0f / float(targetFrameRate) : 1.0f / 60.0f;
}

int Application::Run(World& world, const std::function<void(World&)>& setup) {
#if defined(__EMSCRIPTEN__)
    // On a web page the browser owns the frame loop.
    if (!m_options.headless) return RunInBrowser(world, m_options, setup);
#endif
    return m_options.headless ? RunHeadless(world, m_options, setup)
                              : RunWindowed(world, m_options, setup);
}

}  // namespace engine
