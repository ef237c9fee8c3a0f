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
// Either way the options can script a run: taps on given frames (through Input, as a touch
// arrives, so the UI sees a real press and release), screenshots of given frames
// (windowed), and the two timing lines the baseline programs print. The window takes its
// icon from the resource "ui/icon" when there is one.
//
// Tests and tools that need finer control step the world themselves (World::Step).

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// How much the game writes to its log; the game applies it to its own logger.
enum class LogVerbosity { Error, Warning, Info, Debug };
// "error", "warning", "info", "debug".
const char* LogVerbosityName(LogVerbosity level);

// Frames are counted as the application steps them: frame 1 is the first World::Step of
// the run (in a fresh world Time::FrameCount() reads N during frame N). Frames a
// minimised window skips are not counted.
struct ScriptedTap {
    uint64_t frame = 1;
    // Canvas reference units: 720 x 1280, origin bottom-left, mapped to the screen the way
    // a root Canvas with default settings maps them (360,640 is the screen's centre).
    glm::vec2 position{0.0f};
};

struct ScheduledScreenshot {
    uint64_t frame = 1;
    std::string path;
};

// The application leaves the foreground on `frame` and comes back `frames` frames later,
// told to the world as a phone's home button would: pause and loss of focus, then focus
// and resume.
struct ScriptedBackground {
    uint64_t frame = 1;
    uint64_t frames = 1;
};

struct ApplicationOptions {
    bool headless = false;
    int width = 720;  // headless: the screen size; windowed: the window's size in points
    int height = 1280;
    std::optional<std::string> dataDir;  // overrides the persistent data directory
    std::optional<uint64_t> frameLimit;  // stop after this many frames
    // Saved from the last frame drawn (windowed; needs frameLimit or a quit to finish).
    std::optional<std::string> screenshotPath;
    // Saved from the frame of that number as it was drawn (windowed).
    std::vector<ScheduledScreenshot> screenshots;
    // Pressed and released at the start of their frame, after the frame's real input,
    // through Input as a touch would be. A windowed run with a script steps its frames by
    // 1 / target frame rate, as a headless run does, so the script means the same in both.
    std::vector<ScriptedTap> taps;
    // On exit, two lines on standard output: "first-frame-ms N" (process start to the end
    // of the first presented frame) and "frame-ms N" (mean busy time of a frame).
    bool printTimings = false;
    std::vector<ScriptedBackground> backgrounds;
    // The back key (Escape, Android's back) pressed at the start of these frames.
    std::vector<uint64_t> backs;
    // Seeds the world's random numbers, so that a run can be repeated exactly.
    std::optional<uint64_t> seed;
    bool showFps = false;                  // the game shows its frame-rate readout
    std::optional<LogVerbosity> logLevel;  // none: the game's default
    bool es = false;                       // ask for an OpenGL ES 3.0 context instead of 3.3 core
    std::string title = "Tapfall";
};

struct ParsedOptions {
    ApplicationOptions options;
    bool help = false;
    std::string error;  // not empty: one line saying which option is wrong and why
};

// Understands the options ApplicationUsage lists. Unknown or malformed arguments give an
// error, and so does a data directory that cannot be written: it is created when missing
// and probed with a file made and removed in it, so a run that could never save stops
// before it starts.
ParsedOptions ParseApplicationOptions(const std::vector<std::string>& args);
ParsedOptions ParseApplicationOptions(int argc, char** argv);
const char* ApplicationUsage();

// A point in canvas reference units (the default root Canvas: 720 x 1280, matched to the
// screen's height, centred) in screen pixels.
glm::vec2 ReferencePointToScreen(glm::vec2 reference, glm::ivec2 screen);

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
    struct Timings;
    void BeforeStep(World& world, uint64_t frame);
    int RunHeadless(World& world, const std::function<void(World&)>& setup);
    int RunWindowed(World& world, const std::function<void(World&)>& setup);

    ApplicationOptions m_options;
};

}  // namespace engine
