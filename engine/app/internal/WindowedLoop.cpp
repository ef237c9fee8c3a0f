#include "engine/app/internal/WindowedLoop.h"

#include <SDL2/SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/internal/FrameTimings.h"
#include "engine/app/internal/RunScript.h"
#include "engine/app/internal/Window.h"
#include "engine/app/internal/WindowIcon.h"
#include "engine/audio/QuietSoundLibraries.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace engine {

int RunWindowed(World& world, const ApplicationOptions& options,
                const std::function<void(World&)>& setup) {
    using Clock = std::chrono::steady_clock;
#if defined(__GLIBC__)
    // Decoded pictures and the driver's copies of them are megabytes each. With a fixed
    // threshold such blocks get pages of their own, handed back when freed; left to itself
    // the C library raises it once the first is freed and keeps the later ones in the heap,
    // where the memory stays with the process.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // The software GL driver draws on threads of its own and, when it could make none,
    // waits for them for ever at the first swap: where the system gives no thread, it is
    // told to draw on this one. Said before any other thread exists, as an environment
    // change must be.
    if (!std::getenv("LP_NUM_THREADS") && !CanStartThread()) setenv("LP_NUM_THREADS", "0", 1);
    // Under a limit on the address space (ulimit -v) every thread's stack and heap arena
    // counts in full, and the software GL driver makes a thread for every core: below a
    // few gigabytes it draws on this thread and the threads share two arenas, which is the
    // difference between running and failing inside the driver.
    struct rlimit addressSpace {};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY &&
        addressSpace.rlim_cur < (rlim_t{4} << 30)) {
#if defined(__GLIBC__)
        mallopt(M_ARENA_MAX, 2);
#endif
        setenv("LP_NUM_THREADS", "0", 0);
    }
    // The GL loader's own lines would come before the game's message when a driver does
    // not load; the message says how to see them.
    setenv("LIBGL_DEBUG", "quiet", 0);
    FrameTimings timings(options.printTimings);
    const RunScript script(options);
    std::unique_ptr<Window> window;
    RenderSystem& render = world.GetSystem<RenderSystem>();
    // The scene loads on a thread of its own while the window and its GL context are made:
    // neither touches what the other does, and together they are most of the wait before
    // the first frame. Until the window exists the screen is the size asked for.
    Screen& screen = world.GetSystem<Screen>();
    screen.SetSize(options.width, options.height);
    if (options.seed) world.GetRandom().Seed(*options.seed);
    // The sound device opens on the scene's thread: the quietening of the sound libraries,
    // an environment change, is made here while this is the only thread, and ended once the
    // scene's thread is done.
    std::optional<QuietSoundLibraries> quiet;
    std::future<void> loading;
    if (setup) {
        quiet.emplace();
        // Without a thread to spare the scene loads here once the window is made.
        loading = StartTask([&world, &setup] {
            const World::ThreadScope current(world);
            setup(world);
        });
    }
    try {
        window = std::make_unique<Window>(
            WindowSettings{options.width, options.height, options.title, options.es, true});
        render.AttachGraphics(window->IsEs());
    } catch (const std::exception& e) {
        Console::Error(e.what());
        // The scene is dropped with the world; one not started yet is never loaded.
        if (loading.valid() && !IsDeferred(loading)) loading.wait();
        quiet.reset();
        return 1;
    }
    ApplyWindowIcon(*window);
    // Another window taking the focus would hold a scripted run's time where the script
    // says nothing of it.
    window->Events().SetTellsAppState(!script.Scripted());
    if (loading.valid()) {
        try {
            loading.get();
        } catch (...) {
            // What the setup threw goes on to the caller, with the GL objects freed while
            // their context still exists.
            quiet.reset();
            render.DetachGraphics();
            throw;
        }
    }
    quiet.reset();
    const glm::ivec2 drawable = window->DrawableSize();
    screen.SetSize(drawable.x, drawable.y);

    int pacedRate = -1;  // the target rate the swap interval was chosen for
    auto previous = Clock::now();
    bool first = true;
    bool settled = false;  // the first complete frame has been shown
    for (uint64_t frame = 0; !world.QuitRequested();) {
        if (options.frameLimit && frame >= *options.frameLimit) break;
        const auto frameStart = Clock::now();
        const double startMs = NowMs();
        if (!window->PumpEvents(world)) break;
        int target = world.GetTime().TargetFrameRate();
        if (target != pacedRate) {
            // A set rate is paced here; 0 lets the display's refresh pace us when it can.
            window->SetSwapInterval(target > 0 || !options.paced ? 0 : 1);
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
        float dt = first || script.Scripted()
                       ? Application::HeadlessStep(target)
                       : std::chrono::duration<float>(frameStart - previous).count();
        dt = std::clamp(dt, 0.0f, 1.0f / 3.0f);
        previous = frameStart;
        first = false;
        ++frame;
        if (auto size = script.ResizeOn(frame)) window->Resize(*size, world);
        script.BeforeStep(world, frame);
        bool last = options.frameLimit && frame >= *options.frameLimit;
        if (options.screenshotPath && last) render.RequestScreenshot(*options.screenshotPath);
        for (const ScheduledScreenshot& shot : options.screenshots)
            if (shot.frame == frame) render.RequestScreenshot(shot.path);
        world.Step(dt);
        if (options.screenshotPath && !last && world.QuitRequested()) {
            // The quit came from this frame: keep what it drew.
            render.RequestScreenshot(*options.screenshotPath);
            render.Render();
        }
        window->Swap();
        if (timings.Enabled()) {
            // The first frame and the first complete one count once the GPU has shown them,
            // and so does the last, so no queued work is left out of the mean.
            const bool complete = render.LastFrameStats().complete;
            if (frame == 1 || (complete && !timings.SawComplete()) || last || world.QuitRequested())
                render.FinishGpu();
            timings.FrameDone(startMs, NowMs(), complete);
        }
        if (!settled && render.LastFrameStats().complete) {
            // The first screen is on the GPU and its pictures' decoded copies are gone. What
            // else the scene's thread decoded (panels and screens not shown yet) is decoded
            // again when first drawn rather than held all along, and the memory the loading
            // freed goes back to the system, the scene's thread's heap included.
            settled = true;
            DropDecodedPictures();
#if defined(__GLIBC__)
            malloc_trim(0);
            // From here on the heap keeps what it frees. The fixed mmap threshold above fixes
            // the trim threshold too, at 128 KiB, and the GL driver frees a frame's binned
            // triangles (blocks of 64 KiB, megabytes in all with many meshes) as the next
            // frame starts, to allocate them again while it draws: handed back at every free,
            // they came back as fresh pages to fault in, every frame.
            mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
        }
        if (target > 0 && options.paced)
            std::this_thread::sleep_until(frameStart +
                                          std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(1.0 / target)));
    }
    render.DetachGraphics();
    timings.Print();
    // A picture asked for and not written is a failed run, whatever else it did.
    return render.FailedScreenshots() > 0 ? 1 : 0;
}

}  // namespace engine
