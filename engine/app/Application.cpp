#include "engine/app/Application.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/app/Screen.h"
#include "engine/app/WebPlatform.h"
#include "engine/app/Window.h"
#include "engine/core/Console.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
const ApplicationOptions* g_running = nullptr;

struct RunningScope {
    explicit RunningScope(const ApplicationOptions& o) : previous(g_running) { g_running = &o; }
    ~RunningScope() { g_running = previous; }
    const ApplicationOptions* previous;
};

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

const char* ApplicationUsage() {
    return "options:\n"
           "  --headless          run without a window, a GPU or a sound card\n"
           "  --windowed          open a window (the default)\n"
           "  --size WxH          window size in points, or the headless screen (720x1280)\n"
           "  --data-dir DIR      keep saved data in DIR instead of the user's data folder\n"
           "  --frames N          stop after N frames\n"
           "  --screenshot F.png  save the last frame drawn to F.png\n"
           "  --gles              ask for an OpenGL ES 3.0 context\n"
           "  --help              show this text\n";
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
        } else if (a == "--size") {
            const std::string* v = value("a size such as 720x1280");
            if (!v) return parsed;
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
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
        } else if (a == "--screenshot") {
            const std::string* v = value("a .png file name");
            if (!v) return parsed;
            o.screenshotPath = *v;
        } else {
            parsed.error = "unknown argument '" + a + "'";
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

int Application::RunHeadless(World& world, const std::function<void(World&)>& setup) {
    world.GetSystem<Screen>().SetSize(m_options.width, m_options.height);
    if (m_options.screenshotPath)
        Console::Warning("--screenshot needs a window; a headless run draws nothing");
    if (setup) setup(world);
    for (uint64_t frame = 0; !world.QuitRequested(); ++frame) {
        if (m_options.frameLimit && frame >= *m_options.frameLimit) break;
        world.Step(HeadlessStep(world.GetTime().TargetFrameRate()));
    }
    return 0;
}

int Application::RunWindowed(World& world, const std::function<void(World&)>& setup) {
    using Clock = std::chrono::steady_clock;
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
    glm::ivec2 drawable = window->DrawableSize();
    world.GetSystem<Screen>().SetSize(drawable.x, drawable.y);
    if (setup) setup(world);

    int pacedRate = -1;  // the target rate the swap interval was chosen for
    auto previous = Clock::now();
    bool first = true;
    for (uint64_t frame = 0; !world.QuitRequested();) {
        if (m_options.frameLimit && frame >= *m_options.frameLimit) break;
        const auto frameStart = Clock::now();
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
        float dt = first ? HeadlessStep(target)
                         : std::chrono::duration<float>(frameStart - previous).count();
        dt = std::clamp(dt, 0.0f, 1.0f / 3.0f);
        previous = frameStart;
        first = false;
        ++frame;
        bool last = m_options.frameLimit && frame >= *m_options.frameLimit;
        if (m_options.screenshotPath && last) render.RequestScreenshot(*m_options.screenshotPath);
        world.Step(dt);
        if (m_options.screenshotPath && !last && world.QuitRequested()) {
            // The quit came from this frame: keep what it drew.
            render.RequestScreenshot(*m_options.screenshotPath);
            render.Render();
        }
        window->Swap();
        if (target > 0)
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / target)));
    }
    render.DetachGraphics();
    return 0;
}

}  // namespace engine
