#pragma once
// Runs a world: sets up the screen, calls the caller's setup, then steps frames until the
// world asks to quit, the window closes, or a frame limit is reached.
//
// Windowed: an SDL window with an OpenGL context; the step is the real time between
// frames (at most 1/3 s, so a stall does not turn into a jump), paced to the world's
// target frame rate (0: the display's refresh when the driver offers it, else as fast as
// it can). Headless: no display and no sound card; every step is 1 / target frame rate
// (1/60 s when the rate is 0), as fast as the machine goes.
//
// Tests and tools that need finer control step the world themselves (World::Step).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// How much the game writes to its log; the game applies it to its own logger.
enum class LogVerbosity { Error, Warning, Info, Debug };

struct ApplicationOptions {
    bool headless = false;
    int width = 720;  // headless: the screen size; windowed: the window's size in points
    int height = 1280;
    std::optional<std::string> dataDir;  // overrides the persistent data directory
    std::optional<uint64_t> frameLimit;  // stop after this many frames
    // Saved from the last frame drawn (windowed; needs frameLimit or a quit to finish).
    std::optional<std::string> screenshotPath;
    bool showFps = false;                  // the game shows its frame-rate readout
    std::optional<LogVerbosity> logLevel;  // none: the game's default
    bool es = false;  // ask for an OpenGL ES 3.0 context instead of 3.3 core
    std::string title = "Tapfall";
};

struct ParsedOptions {
    ApplicationOptions options;
    bool help = false;
    std::string error;  // not empty: the arguments were wrong; print it with the usage
};

// Understands: --headless, --windowed, --size WxH, --data-dir DIR, --frames N,
// --screenshot FILE.png, --gles, --help. Unknown or malformed arguments give an error.
ParsedOptions ParseApplicationOptions(const std::vector<std::string>& args);
ParsedOptions ParseApplicationOptions(int argc, char** argv);
const char* ApplicationUsage();

class Application {
public:
    explicit Application(ApplicationOptions options) : m_options(std::move(options)) {}

    // Returns the process exit code: 0, or 1 when the window or graphics could not start
    // (the reason goes to the console).
    int Run(World& world, const std::function<void(World&)>& setup);

    const ApplicationOptions& Options() const { return m_options; }
    // The options of the application running now, if any (the data directory override).
    static const ApplicationOptions* Running();

    // The step a headless frame takes for this target frame rate.
    static float HeadlessStep(int targetFrameRate);

private:
    int RunHeadless(World& world, const std::function<void(World&)>& setup);
    int RunWindowed(World& world, const std::function<void(World&)>& setup);

    ApplicationOptions m_options;
};

}  // namespace engine
