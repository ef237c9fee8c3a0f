#pragma once
// The game program's command line: how to run (the application's options) and what the
// game is asked for (its log level, the frame-rate readout). The program parses it and
// hands each part to what uses it.

#include <string>
#include <vector>

#include "engine/app/ApplicationOptions.h"
#include "engine/core/Console.h"

struct CommandLine {
    engine::ApplicationOptions run;
    // --log: this level and every more severe one reach the console. Errors are open by
    // default, so that a failure losing the player's work or asked-for output is heard
    // while normal play stays quiet.
    engine::LogLevel logFrom = engine::LogLevel::Error;
    bool showFps = false;
    // --levels: a folder of level files (Map1.json, ...) played instead of the shipped ones.
    std::string levelsDir;
    // --trace: where the game's events go as JSON lines (engine/core/Trace.h); empty: nowhere.
    std::string trace;
    bool help = false;
    std::string error;  // not empty: one line saying which option is wrong and why
};

// Understands the options CommandLineUsage lists. Unknown or malformed arguments give an
// error, and so do folders the run could not write: the data directory (created when
// missing) and a screenshot's folder (which must exist) are probed with a file made and
// removed in them, so a run that could never save stops before it starts.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
CommandLine ParseCommandLine(int argc, char** argv);
const char* CommandLineUsage();
