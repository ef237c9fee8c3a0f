#include "engine/app/Application.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/app/Input.h"
#include "engine/app/WebPlatform.h"
#include "engine/app/Window.h"
#include "engine/core/Console.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
const ApplicationOptions* g_running = nullptr;

struct RunningScope {
    explicit RunningScope(const ApplicationOptions& o) : previous(g_running) { g_running = &o; }
    ~RunningScope() { g_running = previous; }
    const ApplicationOptions* previous;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // Not every standard library we build with has the floating-point from_chars;
        // strtod reads the same text once blanks, signs and hex (which it takes) are refused.
        if (text.empty() || text.find_first_of(" \t\n+xX") != std::string_view::npos) return false;
        const std::string copy(text);
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
        out = static_cast<T>(value);
        return true;
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return !text.empty() && ec == std::errc() && end == text.data() + text.size();
    }
}

// "FRAME:REST" with FRAME a whole number from 1; false when it is not.
bool SplitFrame(const std::string& text, uint64_t& frame, std::string& rest) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    if (!ParseNumber(std::string_view(text).substr(0, colon), frame) || frame == 0) return false;
    rest = text.substr(colon + 1);
    return true;
}

bool ParsePoint(const std::string& text, glm::vec2& out) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    float x = 0.0f, y = 0.0f;
    const std::string_view v(text);
    if (!ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1), y)) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x, y};
    return true;
}

// Empty when a file can be made in the folder (made first when missing), else why not.
std::string CheckWritableFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return "is not a folder";
    fs::create_directories(folder, ec);
    if (ec) return "cannot be created (" + ec.message() + ")";
    if (!fs::is_directory(folder, ec)) return "is not a folder";
    const fs::path probe = folder / (".write-probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot be written (") + std::strerror(errno) + ")";
    ::close(fd);
    fs::remove(probe, ec);
    return {};
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// When the process started, on NowMs's clock: the kernel's start time of the process
// (field 22 of /proc/self/stat, clock ticks after boot) against the boot clock.
double ProcessStartMs() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return NowMs();
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The command name in parentheses may hold blanks; the fields count on after it.
    const char* p = std::strrchr(buffer, ')');
    if (!p) return NowMs();
    unsigned long long startTicks = 0;
    int field = 2;
    for (const char* at = p + 1; *at;) {
        while (*at == ' ') ++at;
        if (!*at) break;
        if (++field == 22) {
            startTicks = std::strtoull(at, nullptr, 10);
            break;
        }
        while (*at && *at != ' ') ++at;
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double bootMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
    const double startMs = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return NowMs() - (bootMs - startMs);
}
// The icon is made by the build from the art; a build without it runs without an icon and
// says nothing, while one that is there but unreadable is reported.
void SetWindowIcon(Window& window) {
    constexpr const char* kIcon = "ui/icon";
    bool present = false;
    std::error_code ec;
    for (const fs::path& root : Resources::SearchRoots())
        present = present || fs::is_regular_file(root / (std::string(kIcon) + ".png"), ec);
    if (!present) return;
    std::string error;
    auto icon =
        std::static_pointer_cast<Texture>(Resources::TryLoad(kIcon, typeid(Texture), error));
    if (!icon) {
        Console::Warning(error + "; the window keeps the desktop's default icon");
        return;
    }
    window.SetIcon(*icon);
}
}  // namespace

// What --print-timings reports: the first frame from process start, and the mean busy
// time of the frames after it (the first one is in first-frame-ms already, as the
// baseline programs count it).
struct Application::Timings {
    bool enabled = false;
    double processStart = 0.0;
    double firstFrameEnd = -1.0;
    double firstBusy = 0.0;
    double busy = 0.0;
    uint64_t busyFrames = 0;

    explicit Timings(bool on) : enabled(on), processStart(on ? ProcessStartMs() : 0.0) {}

    void FrameDone(double start, double end) {
        if (!enabled) return;
        if (firstFrameEnd < 0.0) {
            firstFrameEnd = end;
            firstBusy = end - start;
        } else {
            busy += end - start;
            ++busyFrames;
        }
    }
    void Print() const {
        if (!enabled) return;
        const double first = firstFrameEnd < 0.0 ? 0.0 : firstFrameEnd - processStart;
        const double mean = busyFrames ? busy / double(busyFrames) : firstBusy;
        std::printf("first-frame-ms %.1f\nframe-ms %.3f\n", first, mean);
        std::fflush(stdout);
    }
};

const char* LogVerbosityName(LogVerbosity level) {
    switch (level) {
        case LogVerbosity::Error:
            return "error";
        case LogVerbosity::Warning:
            return "warning";
        case LogVerbosity::Info:
            return "info";
        case LogVerbosity::Debug:
            return "debug";
    }
    return "?";
}

const char* ApplicationUsage() {
    return "options:\n"
           "  --headless             run without a window, a GPU or a sound card\n"
           "  --windowed             open a window (the default)\n"
           "  --size WxH             window size in points, or the headless screen (720x1280)\n"
           "  --data-dir DIR         keep saved data in DIR instead of the user's data folder\n"
           "                         (made when missing; it must be writable)\n"
           "  --frames N             stop after N frames\n"
           "  --background FRAME:N   go to the background on frame FRAME and come back N frames\n"
           "                         later (pause and focus, as a phone's home button)\n"
           "  --seed N               seed the random numbers, to repeat a run exactly\n"
           "  --tap FRAME:X,Y        tap at X,Y on frame FRAME: X,Y in canvas units (720 x 1280,\n"
           "                         origin bottom-left, 360,640 is the screen's centre at any\n"
           "                         size); frames count from 1, the first frame the game steps;\n"
           "                         repeatable, several taps may share a frame\n"
           "  --back FRAME           press the back key (Escape, Android's back) on frame FRAME\n"
           "                         (repeatable)\n"
           "  --screenshot FRAME:F.png\n"
           "                         save what frame FRAME drew to F.png (windowed; repeatable)\n"
           "  --screenshot F.png     save the last frame drawn to F.png (windowed)\n"
           "  --print-timings        on exit print 'first-frame-ms N' (process start to the end\n"
           "                         of the first presented frame) and 'frame-ms N' (mean busy\n"
           "                         time of the later frames, without the wait between frames)\n"
           "  --show-fps             show the frame rate on screen\n"
           "  --log LEVEL            log messages of LEVEL and above: error, warning, info, debug\n"
           "  --gles                 ask for an OpenGL ES 3.0 context\n"
           "  --help                 show this text\n";
}

ParsedOptions ParseApplicationOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ApplicationOptions& o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                parsed.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--windowed") {
            o.headless = false;
        } else if (a == "--gles") {
            o.es = true;
        } else if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else if (a == "--print-timings") {
            o.printTimings = true;
        } else if (a == "--show-fps") {
            o.showFps = true;
        } else if (a == "--size") {
            const std::string* v = value("a size such as 720x1280");
            if (!v) return parsed;
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(std::string_view(*v).substr(0, x), w) ||
                !ParseNumber(std::string_view(*v).substr(x + 1), h) || w <= 0 || h <= 0 ||
                w > 16384 || h > 16384) {
                parsed.error =
                    "--size expects WIDTHxHEIGHT in pixels, such as 720x1280, not '" + *v + "'";
                return parsed;
            }
            o.width = w, o.height = h;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return parsed;
            if (v->empty()) {
                parsed.error = "--data-dir needs a folder, not an empty text";
                return parsed;
            }
            if (std::string why = CheckWritableFolder(*v); !why.empty()) {
                parsed.error =
                    "--data-dir '" + *v + "' " + why + "; give a folder the game may write";
                return parsed;
            }
            o.dataDir = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return parsed;
            uint64_t n = 0;
            if (!ParseNumber(*v, n) || n == 0) {
                parsed.error =
                    "--frames expects a whole number of frames above 0, not '" + *v + "'";
                return parsed;
            }
            o.frameLimit = n;
        } else if (a == "--tap") {
            const std::string* v = value("FRAME:X,Y, such as 30:360,640");
            if (!v) return parsed;
            ScriptedTap tap;
            std::string point;
            if (!SplitFrame(*v, tap.frame, point) || !ParsePoint(point, tap.position)) {
                parsed.error =
                    "--tap expects FRAME:X,Y (a frame from 1, canvas units), such as "
                    "30:360,640, not '" +
                    *v + "'";
                return parsed;
            }
            o.taps.push_back(tap);
        } else if (a == "--back") {
            const std::string* v = value("a frame number, such as 120");
            if (!v) return parsed;
            uint64_t frame = 0;
            if (!ParseNumber(*v, frame) || frame == 0) {
                parsed.error = "--back expects a frame from 1, such as 120, not '" + *v + "'";
                return parsed;
            }
            o.backs.push_back(frame);
        } else if (a == "--background") {
            const std::string* v = value("FRAME:FRAMES, such as 120:30");
            if (!v) return parsed;
            ScriptedBackground away;
            std::string frames;
            if (!SplitFrame(*v, away.frame, frames) || !ParseNumber(frames, away.frames) ||
                away.frames == 0) {
                parsed.error =
                    "--background expects FRAME:FRAMES (from frame FRAME, for FRAMES frames "
                    "above 0), such as 120:30, not '" +
                    *v + "'";
                return parsed;
            }
            o.backgrounds.push_back(away);
        } else if (a == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return parsed;
            uint64_t seed = 0;
            if (!ParseNumber(*v, seed)) {
                parsed.error = "--seed expects a whole number, not '" + *v + "'";
                return parsed;
            }
            o.seed = seed;
        } else if (a == "--screenshot") {
            const std::string* v = value("a .png file name, or FRAME:FILE.png");
            if (!v) return parsed;
            ScheduledScreenshot shot;
            const bool framed = !v->empty() && std::isdigit(static_cast<unsigned char>((*v)[0])) &&
                                v->find(':') != std::string::npos;
            if (framed && !SplitFrame(*v, shot.frame, shot.path)) {
                parsed.error =
                    "--screenshot expects FRAME:FILE.png with a frame from 1, not '" + *v + "'";
                return parsed;
            }
            if ((framed ? shot.path : *v).empty()) {
                parsed.error = "--screenshot needs a file name, not '" + *v + "'";
                return parsed;
            }
            if (framed)
                o.screenshots.push_back(std::move(shot));
            else
                o.screenshotPath = *v;
        } else if (a == "--log") {
            const std::string* v = value("a level: error, warning, info or debug");
            if (!v) return parsed;
            bool known = false;
            for (LogVerbosity l : {LogVerbosity::Error, LogVerbosity::Warning, LogVerbosity::Info,
                                   LogVerbosity::Debug})
                if (*v == LogVerbosityName(l)) o.logLevel = l, known = true;
            if (!known) {
                parsed.error = "--log expects error, warning, info or debug, not '" + *v + "'";
                return parsed;
            }
        } else {
            parsed.error = "unknown argument '" + a + "'";
            return parsed;
        }
    }
    // What is planned after the last frame would silently never happen.
    if (o.frameLimit) {
        for (const ScriptedTap& t : o.taps)
            if (t.frame > *o.frameLimit) {
                parsed.error = "--tap on frame " + std::to_string(t.frame) +
                               " comes after the last frame (--frames " +
                               std::to_string(*o.frameLimit) + ")";
                return parsed;
            }
        for (const ScheduledScreenshot& s : o.screenshots)
            if (s.frame > *o.frameLimit) {
                parsed.error = "--screenshot on frame " + std::to_string(s.frame) +
                               " comes after the last frame (--frames " +
                               std::to_string(*o.frameLimit) + ")";
                return parsed;
            }
    }
    return parsed;
}

ParsedOptions ParseApplicationOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return ParseApplicationOptions(args);
}

glm::vec2 ReferencePointToScreen(glm::vec2 reference, glm::ivec2 screen) {
    const glm::vec2 size(screen);
    const float scale =
        CanvasScaleFactor(size, kCanvasReferenceResolution, kCanvasMatchWidthOrHeight);
    return size * 0.5f + (reference - kCanvasReferenceResolution * 0.5f) * scale;
}

const ApplicationOptions* Application::Running() {
    return g_running;
}

float Application::HeadlessStep(int targetFrameRate) {
    return targetFrameRate > 0 ? 1.0f / float(targetFrameRate) : 1.0f / 60.0f;
}

int Application::Run(World& world, const std::function<void(World&)>& setup) {
    RunningScope running(m_options);
#if defined(__EMSCRIPTEN__)
    // On a web page the browser owns the frame loop.
    if (!m_options.headless) return RunInBrowser(world, m_options, setup);
#endif
    return m_options.headless ? RunHeadless(world, setup) : RunWindowed(world, setup);
}

void Application::BeforeStep(World& world, uint64_t frame) {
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

int Application::RunHeadless(World& world, const std::function<void(World&)>& setup) {
    Timings timings(m_options.printTimings);
    world.GetSystem<Screen>().SetSize(m_options.width, m_options.height);
    if (m_options.screenshotPath || !m_options.screenshots.empty())
        Console::Warning("--screenshot needs a window; a headless run draws nothing");
    if (m_options.seed) world.GetRandom().Seed(*m_options.seed);
    if (setup) setup(world);
    for (uint64_t frame = 0; !world.QuitRequested();) {
        if (m_options.frameLimit && frame >= *m_options.frameLimit) break;
        const double start = NowMs();
        ++frame;
        BeforeStep(world, frame);
        world.Step(HeadlessStep(world.GetTime().TargetFrameRate()));
        timings.FrameDone(start, NowMs());
    }
    timings.Print();
    return 0;
}

int Application::RunWindowed(World& world, const std::function<void(World&)>& setup) {
    using Clock = std::chrono::steady_clock;
    Timings timings(m_options.printTimings);
    std::unique_ptr<Window> window;
    RenderSystem& render = world.GetSystem<RenderSystem>();
    try {
        window = std::make_unique<Window>(
            WindowSettings{m_options.width, m_options.height, m_options.title, m_options.es, true});
        render.AttachGraphics(window->IsEs());
    } catch (const std::exception& e) {
        Console::Error(e.what());
        return 1;
    }
    SetWindowIcon(*window);
    glm::ivec2 drawable = window->DrawableSize();
    world.GetSystem<Screen>().SetSize(drawable.x, drawable.y);
    if (m_options.seed) world.GetRandom().Seed(*m_options.seed);
    if (setup) setup(world);

    int pacedRate = -1;  // the target rate the swap interval was chosen for
    auto previous = Clock::now();
    bool first = true;
    for (uint64_t frame = 0; !world.QuitRequested();) {
        if (m_options.frameLimit && frame >= *m_options.frameLimit) break;
        const auto frameStart = Clock::now();
        const double startMs = NowMs();
        if (!window->PumpEvents(world)) break;
        int target = world.GetTime().TargetFrameRate();
        if (target != pacedRate) {
            // A set rate is paced here; 0 lets the display's refresh pace us when it can.
            window->SetSwapInterval(target > 0 ? 0 : 1);
            pacedRate = target;
        }
        if (window->Minimised()) {
            // Nothing is visible: wait for the window to come back rather than spin.
            SDL_WaitEventTimeout(nullptr, 100);
            previous = Clock::now();
            continue;
        }
        // A scripted run means the same moments on every machine: its frames step as a
        // headless run's do, whatever the real time between them.
        const bool scripted = !m_options.taps.empty() || !m_options.backgrounds.empty();
        float dt = first || scripted ? HeadlessStep(target)
                                     : std::chrono::duration<float>(frameStart - previous).count();
        dt = std::clamp(dt, 0.0f, 1.0f / 3.0f);
        previous = frameStart;
        first = false;
        ++frame;
        BeforeStep(world, frame);
        bool last = m_options.frameLimit && frame >= *m_options.frameLimit;
        if (m_options.screenshotPath && last) render.RequestScreenshot(*m_options.screenshotPath);
        for (const ScheduledScreenshot& shot : m_options.screenshots)
            if (shot.frame == frame) render.RequestScreenshot(shot.path);
        world.Step(dt);
        if (m_options.screenshotPath && !last && world.QuitRequested()) {
            // The quit came from this frame: keep what it drew.
            render.RequestScreenshot(*m_options.screenshotPath);
            render.Render();
        }
        window->Swap();
        if (timings.enabled) {
            // The first frame counts once the GPU has shown it, and so does the last, so
            // no queued work is left out of the mean.
            if (frame == 1 || last || world.QuitRequested()) render.FinishGpu();
            timings.FrameDone(startMs, NowMs());
        }
        if (target > 0)
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / target)));
    }
    render.DetachGraphics();
    timings.Print();
    return 0;
}

}  // namespace engine
