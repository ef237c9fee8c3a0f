// The game's entry point: reads the options, loads the first scene and runs it. Everything
// else — managers, progress, panels, levels — starts from the scene's XMain.
//
//   tapfall [--headless] [--data-dir DIR] [--size WxH] [--frames N] [--trace FILE] ...
//   (see --help)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Platform.h"
#include "engine/core/Console.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/services/AdsStandIn.h"
#include "engine/services/AnalyticsStandIn.h"
#include "engine/services/LeaderboardStandIn.h"
#include "engine/services/SecondAnalyticsStandIn.h"
#include "framework/log/XLog.h"
#include "game/startup/XMain.h"
#include "tools/tapfall/CommandLine.h"
#if defined(__EMSCRIPTEN__)
#include "tools/tapfall/web/PageQueries.h"
#endif

namespace {

std::filesystem::path SceneFile() {
    return engine::Resources::DefaultRoot().parent_path() / "scenes" / "Main.json";
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv);
    if (command.help) {
        std::fputs(CommandLineUsage(), stdout);
        return engine::StandardOutputDelivered("tapfall") ? 0 : 1;
    }
    if (!command.error.empty()) {
        std::fprintf(stderr, "tapfall: %s (tapfall --help lists the options)\n",
                     command.error.c_str());
        return 2;
    }
    const engine::ApplicationOptions& options = command.run;
    if (options.dataDir) engine::SetDataDirectory(*options.dataDir);
    if (!command.levelsDir.empty()) engine::Resources::SetOverlay("Level", command.levelsDir);
#if defined(__EMSCRIPTEN__)
    // The page's tests read the game's events through a page query.
    engine::Trace::SetSink(PageTraceSink());
#endif
    if (!command.trace.empty()) {
        std::string why;
        if (!engine::Trace::WriteToFile(command.trace, why)) {
            std::fprintf(stderr, "tapfall: %s\n", why.c_str());
            return 2;
        }
    }
    XMain::InstallLogRouting();
    // The level asked for holds from the first line on, so what the engine says while it
    // starts (which sound device it found) is as quiet as the game's own lines.
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    Corvel::XLog::OpenLog(Corvel::XLog::FromLevel(command.logFrom));

#if defined(__EMSCRIPTEN__)
    // A web page runs the world from its animation frames after main has unwound, and the
    // unwinding runs the destructors of main's locals: the world must not be one of them.
    engine::World& world = *new engine::World;
#else
    engine::World world;
#endif
    engine::Application app(options);
    bool loaded = true;
    const int status = app.Run(world, [&](engine::World& w) {
        // The stand-ins of the outside services keep what the game asked of them beside
        // the progress, where a player or a test can read it.
        const std::filesystem::path data = engine::DataDirectory();
        w.GetSystem<engine::AdsStandIn>().SetDataDirectory(data);
        w.GetSystem<engine::AnalyticsStandIn>().SetDataDirectory(data);
        w.GetSystem<engine::SecondAnalyticsStandIn>().SetDataDirectory(data);
        w.GetSystem<engine::LeaderboardStandIn>().SetDataDirectory(data);
        try {
            const std::filesystem::path file = SceneFile();
            XMain::EntryOf(engine::LoadScene(file, w), file.string())
                .Configure(command.logFrom, command.showFps);
        } catch (const std::bad_alloc&) {
            // Said in words, with the limit that most often causes it.
            std::fprintf(stderr,
                         "tapfall: cannot start: there is not enough memory to load the "
                         "scene (is the address space limited with ulimit -v?)\n");
            loaded = false;
            w.RequestQuit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tapfall: cannot start: %s\n", e.what());
            loaded = false;
            w.RequestQuit();
        }
    });
    // --print-timings asked for lines on standard output: lost lines fail the run.
    const bool delivered = engine::StandardOutputDelivered("tapfall");
    return !loaded ? 1 : status != 0 ? status : delivered ? 0 : 1;
}
