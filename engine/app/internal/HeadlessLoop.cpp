/*
 * Runs the world without a window until it asks to quit or the frame limit is reached. Picture
 * decoding and sound are switched before setup runs and put back on return. Each frame goes
 * through the script, then a step that ignores the real time spent, then the timings.
 */
#include "engine/app/internal/HeadlessLoop.h"

#include "engine/app/Application.h"
#include "engine/app/internal/FrameTimings.h"
#include "engine/app/internal/RunScript.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Console.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Screen.h"

namespace engine {

int RunHeadless(World& world, const ApplicationOptions& options,
                const std::function<void(World&)>& setup) {
    FrameTimings timings(options.printTimings);
    const RunScript script(options);
    world.GetSystem<Screen>().SetSize(options.width, options.height);
    if (options.screenshotPath || !options.screenshots.empty())
        Console::Warning("--screenshot needs a window; a headless run draws nothing");
    if (options.seed) world.GetRandom().Seed(*options.seed);
    // Nothing is drawn: a picture is decoded only if something looks at its pixels.
    struct DecodeOnFirstUse {
        // Read before the constructor body replaces the mode, so the destructor gives back what
        // the caller had, also when an exception unwinds through here.
        PictureDecoding before = GetPictureDecoding();
        DecodeOnFirstUse() { SetPictureDecoding(PictureDecoding::AtFirstUse); }
        ~DecodeOnFirstUse() { SetPictureDecoding(before); }
    } decoding;
    // Nothing is heard either: no sound device, no mixing thread, none of its memory.
    struct NoSoundDevice {
        bool before = SoundDeviceAllowed();
        NoSoundDevice() { SetSoundDeviceAllowed(false); }
        ~NoSoundDevice() { SetSoundDeviceAllowed(before); }
    } silence;
    if (setup) setup(world);
    for (uint64_t frame = 0; !world.QuitRequested();) {
        // Tested before the count goes up: a limit of 3 runs frames 1, 2 and 3, and a limit of 0
        // runs none.
        if (options.frameLimit && frame >= *options.frameLimit) break;
        const double start = NowMs();
        ++frame;
        if (auto size = script.ResizeOn(frame)) world.GetSystem<Screen>().SetSize(size->x, size->y);
        script.BeforeStep(world, frame);
        world.Step(Application::HeadlessStep(world.GetTime().TargetFrameRate()));
        timings.FrameDone(start, NowMs());
    }
    timings.Print();
    return 0;
}

}  // namespace engine
