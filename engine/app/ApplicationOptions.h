#pragma once
// What a run of the application is asked to do: headless or windowed, the screen size, how
// many frames, and a script of taps, trips to the background and screenshots on given frames.
// The program that runs the application fills it from its own command line.

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Frames are counted as the application steps them: frame 1 is the first World::Step of
// the run (in a fresh world Time::FrameCount() reads N during frame N). Frames a
// minimised window skips are not counted.
struct ScriptedTap {
    uint64_t frame = 1;
    // Canvas reference units: 720 x 1280 (1280 x 720 on a landscape screen), origin
    // bottom-left, mapped to the screen the way a root Canvas with default settings maps
    // them (the reference's middle is the screen's centre).
    glm::vec2 position{0.0f};
    // A tap is a press and a release in one frame; a press and a later release hold the
    // finger down in between (a release goes up where the last press before it went down).
    enum class Kind { Tap, Press, Release };
    Kind kind = Kind::Tap;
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

// The screen takes another size at the start of `frame`, before its input: windowed, the
// window is resized (in points, as `width` and `height`) as a person dragging its corner
// would; headless, the screen's size is set.
struct ScriptedResize {
    uint64_t frame = 1;
    int width = 720;
    int height = 1280;
};

struct ApplicationOptions {
    bool headless = false;
    int width = 720;  // headless: the screen size; windowed: the window's size in points
    int height = 1280;
    // Where saved data lives when given (the caller sets it as the data directory); the
    // browser keeps its own lasting folder only when none is given.
    std::optional<std::string> dataDir;
    std::optional<uint64_t> frameLimit;  // stop after this many frames
    // Saved from the last frame drawn (windowed; needs frameLimit or a quit to finish).
    std::optional<std::string> screenshotPath;
    // Saved from the frame of that number as it was drawn (windowed).
    std::vector<ScheduledScreenshot> screenshots;
    // Pressed and released at the start of their frame, after the frame's real input,
    // through Input as a touch would be. A windowed run with a script steps its frames by
    // 1 / target frame rate, as a headless run does, so the script means the same in both.
    std::vector<ScriptedTap> taps;
    // On exit, lines on standard output: "first-frame-ms N" (process start to the end of
    // the first presented frame), "first-complete-ms N" (to the end of the first frame with
    // every picture and caption drawn; windowed) and "frame-ms N" (mean busy time of a frame).
    bool printTimings = false;
    std::vector<ScriptedBackground> backgrounds;
    // The back key (Escape, Android's back) pressed at the start of these frames.
    std::vector<uint64_t> backs;
    std::vector<ScriptedResize> resizes;
    // Seeds the world's random numbers, so that a run can be repeated exactly.
    std::optional<uint64_t> seed;
    bool es = false;  // ask for an OpenGL ES 3.0 context instead of 3.3 core
    // Windowed: each frame waits for its time (the target rate, or the display's refresh).
    // Off, the next frame starts as soon as one is drawn: a scripted run (which steps by
    // the target rate whatever the real time) shows the same frames, sooner.
    bool paced = true;
    std::string title = "Tapfall";
};

}  // namespace engine
