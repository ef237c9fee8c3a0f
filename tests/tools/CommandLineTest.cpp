// The game program's command line: what each option sets, the usage text, and one line
// naming the option for each malformed one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/fixtures/OrdinaryUser.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/tapfall/CommandLine.h"

using namespace engine;
using tapfall_test::TempFolder;
namespace fs = std::filesystem;

namespace {

// Parses one long command line and checks what each option set, then the log levels, the defaults
// and --help. The arguments start with the first option; the program's name is not among them.
TEST(CommandLine, ParsesWhatTheCommandLineSays) {
    TempFolder temp("options");
    // Neither "saves" nor "deeper" exists yet, so the parser has two levels of folders to make.
    const std::string data = (temp.Path() / "saves" / "deeper").string();
    // The first path is given without a frame and the other two as "2:path", because the two forms
    // end up in different fields.
    const std::string out = (temp / "out.png").string(), two = (temp / "two.png").string(),
                      again = (temp / "again.png").string();
    auto p = ParseCommandLine({"--headless",
                               "--size",
                               "1080x1920",
                               "--data-dir",
                               data,
                               "--frames",
                               "30",
                               "--screenshot",
                               out,
                               "--gles",
                               "--tap",
                               "3:360,640",
                               "--tap",
                               "3:10.5,-20",
                               "--tap",
                               "30:0,1280",
                               "--press",
                               "7:100,200",
                               "--release",
                               "16",
                               "--screenshot",
                               "2:" + two,
                               "--screenshot",
                               "2:" + again,
                               "--print-timings",
                               "--show-fps",
                               "--log",
                               "debug",
                               "--resize",
                               "5:1280x720",
                               "--resize",
                               "20:390x844",
                               "--trace",
                               (temp / "t.jsonl").string(),
                               "--unpaced"});
    // Stops here on a parse error, so that its message is not buried under failures of the checks
    // below.
    ASSERT_EQ(p.error, "");
    EXPECT_TRUE(p.run.headless);
    EXPECT_EQ(p.run.width, 1080);
    EXPECT_EQ(p.run.height, 1920);
    EXPECT_EQ(p.run.dataDir, data);
    // Nothing has run yet, so it is the parsing itself that makes the folder and tries writing to
    // it.
    EXPECT_TRUE(fs::is_directory(data)) << "a missing data folder is made";
    EXPECT_TRUE(fs::is_empty(data)) << "the write probe is removed";
    EXPECT_EQ(p.run.frameLimit, 30u);
    EXPECT_EQ(p.run.screenshotPath, out);
    EXPECT_TRUE(p.run.es);
    // Three --tap, one --press and one --release share a single list. It keeps the order of the
    // command line, not of the frames: index 2 is frame 30 and index 3 is frame 7. The size is
    // asserted first because the lines below index into it.
    ASSERT_EQ(p.run.taps.size(), 5u);
    EXPECT_EQ(p.run.taps[0].frame, 3u);
    EXPECT_EQ(p.run.taps[0].position, glm::vec2(360, 640));
    EXPECT_EQ(p.run.taps[0].kind, engine::ScriptedTap::Kind::Tap);
    // Fractions and negative positions are accepted, even though -20 lies outside the window.
    EXPECT_EQ(p.run.taps[1].position, glm::vec2(10.5f, -20));
    // The same command line has --frames 30, so an event on the last frame is still allowed; only
    // a later one is refused.
    EXPECT_EQ(p.run.taps[2].frame, 30u);
    EXPECT_EQ(p.run.taps[3].kind, engine::ScriptedTap::Kind::Press);
    EXPECT_EQ(p.run.taps[3].frame, 7u);
    EXPECT_EQ(p.run.taps[3].position, glm::vec2(100, 200));
    EXPECT_EQ(p.run.taps[4].kind, engine::ScriptedTap::Kind::Release);
    EXPECT_EQ(p.run.taps[4].frame, 16u);
    // Both pictures of frame 2 are kept, as a second --screenshot does not replace the first. The
    // one given without a frame is not counted here; it went to screenshotPath.
    ASSERT_EQ(p.run.screenshots.size(), 2u);
    EXPECT_EQ(p.run.screenshots[0].frame, 2u);
    EXPECT_EQ(p.run.screenshots[0].path, two);
    EXPECT_EQ(p.run.screenshots[1].path, again);
    ASSERT_EQ(p.run.resizes.size(), 2u);
    EXPECT_EQ(p.run.resizes[0].frame, 5u);
    // Width and height are compared as one vector, so a failure shows the whole size.
    EXPECT_EQ(glm::ivec2(p.run.resizes[0].width, p.run.resizes[0].height), glm::ivec2(1280, 720));
    EXPECT_EQ(p.run.resizes[1].frame, 20u);
    EXPECT_EQ(glm::ivec2(p.run.resizes[1].width, p.run.resizes[1].height), glm::ivec2(390, 844));
    EXPECT_TRUE(p.run.printTimings);
    EXPECT_TRUE(p.showFps);
    EXPECT_EQ(p.logFrom, LogLevel::Debug);
    EXPECT_EQ(p.trace, (temp / "t.jsonl").string());
    EXPECT_FALSE(p.run.paced);
    // "debug" was covered above. The names come from LogLevelName, which ties the words the option
    // accepts to the ones that function gives.
    for (LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info})
        EXPECT_EQ(ParseCommandLine({"--log", LogLevelName(level)}).logFrom, level);

    auto defaults = ParseCommandLine(std::vector<std::string>{});
    EXPECT_FALSE(defaults.run.headless);
    EXPECT_EQ(defaults.run.width, 720);
    EXPECT_EQ(defaults.run.height, 1280);
    EXPECT_FALSE(defaults.run.dataDir);
    EXPECT_FALSE(defaults.run.frameLimit);
    EXPECT_TRUE(defaults.run.taps.empty());
    EXPECT_TRUE(defaults.run.resizes.empty());
    EXPECT_FALSE(defaults.run.printTimings);
    EXPECT_FALSE(defaults.showFps);
    EXPECT_TRUE(defaults.trace.empty()) << "no trace unless asked for";
    EXPECT_TRUE(defaults.run.paced);
    EXPECT_EQ(defaults.logFrom, LogLevel::Error) << "errors are heard unless asked otherwise";
    // Help is only a flag in the result: the parser returns as usual and leaves acting on it to
    // its caller.
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

TEST(CommandLine, EveryOptionIsInTheUsage) {
    const std::string usage = CommandLineUsage();
    // The list is written by hand, so a new option has to be added here to be checked against the
    // usage text.
    for (const char* option :
         {"--headless", "--windowed", "--size", "--data-dir", "--frames", "--tap", "--screenshot",
          "--print-timings", "--show-fps", "--log", "--gles", "--help", "--resize", "--trace",
          "--unpaced", "--press", "--release"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Frames count from 1, so frame 0 is refused throughout, and an event past --frames is refused as
// well. A release needs a press on an earlier frame: 7 then 16 passes in the first test, while 9
// then 9 fails here. "nan" is refused although common number parsers read it.
TEST(CommandLine, RejectsMalformedArgumentsInOneLineNamingTheOption) {
    TempFolder temp("options");
    const fs::path file = temp.Path() / "a-file";
    // The unnamed stream closes at the end of this statement, so the file is on disk before the
    // cases use it, both as a folder itself and as the parent of a path.
    std::ofstream(file) << "not a folder";
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message, enough to name the option or the reason, so the words around
        // it may change.
        const char* mentions;
    } cases[] = {
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"--size"}, "--size needs"},
        {{"--size", "720"}, "WIDTHxHEIGHT"},
        {{"--size", "0x1280"}, "WIDTHxHEIGHT"},
        {{"--size", "72ax1280"}, "WIDTHxHEIGHT"},
        {{"--frames", "-3"}, "--frames expects"},
        {{"--frames", "0"}, "--frames expects"},
        {{"--frames", ""}, "--frames expects"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--data-dir"}, "--data-dir needs"},
        {{"--data-dir", "/dev/null"}, "--data-dir '/dev/null'"},
        {{"--data-dir", file.string()}, "is not a folder"},
        {{"--data-dir", (file / "below").string()}, "cannot be created"},
        // Not even the superuser may make files there.
        {{"--data-dir", "/proc"}, "--data-dir '/proc' cannot be written"},
        {{"--levels"}, "--levels needs"},
        {{"--levels", file.string()}, "is not a folder"},
        {{"--headless", "--screenshot"}, "--screenshot needs"},
        {{"--screenshot", "0:shot.png"}, "--screenshot expects"},
        {{"--screenshot", "3x:shot.png"}, "--screenshot expects"},
        {{"--screenshot", "3:"}, "--screenshot needs a file"},
        {{"--frames", "10", "--screenshot", "11:" + (temp / "late.png").string()},
         "--screenshot on frame 11"},
        {{"--tap"}, "--tap needs"},
        {{"--tap", "360,640"}, "--tap expects"},
        {{"--tap", "0:360,640"}, "--tap expects"},
        {{"--tap", "-1:360,640"}, "--tap expects"},
        {{"--tap", "x:360,640"}, "--tap expects"},
        {{"--tap", "5:360"}, "--tap expects"},
        {{"--tap", "5:360,"}, "--tap expects"},
        {{"--tap", "5:360;640"}, "--tap expects"},
        {{"--tap", "5:a,640"}, "--tap expects"},
        {{"--tap", "5:nan,640"}, "--tap expects"},
        {{"--tap", "5:360,640,1"}, "--tap expects"},
        {{"--tap", "5:360,640", "--frames", "4"}, "--tap on frame 5"},
        {{"--press", "5:360"}, "--press expects"},
        {{"--release", "0"}, "--release expects"},
        {{"--release", "9"}, "--release on frame 9 has no --press"},
        {{"--press", "9:1,2", "--release", "9"}, "--release on frame 9 has no --press"},
        {{"--press", "2:1,2", "--release", "9", "--frames", "8"},
         "--release on frame 9 comes after"},
        {{"--resize"}, "--resize needs"},
        {{"--resize", "1280x720"}, "--resize expects"},
        {{"--resize", "0:1280x720"}, "--resize expects"},
        {{"--resize", "5:1280"}, "--resize expects"},
        {{"--resize", "5:0x720"}, "--resize expects"},
        {{"--resize", "5:1280x720x3"}, "--resize expects"},
        {{"--resize", "5:20000x720"}, "--resize expects"},
        {{"--resize", "5:1280x720", "--frames", "4"}, "--resize on frame 5"},
        {{"--trace"}, "--trace needs"},
        {{"--trace", ""}, "--trace '': is not a file name"},
        {{"--trace", (file / "t.jsonl").string()}, "is not a folder"},
        {{"--trace", (temp / "none" / "t.jsonl").string()}, "does not exist"},
        {{"--log"}, "--log needs"},
        {{"--log", "verbose"}, "--log expects"},
        {{"--log", "INFO"}, "--log expects"},
        {{"--log", "warn"}, "--log expects"},
        // A picture that could never be written stops the run before it starts.
        {{"--screenshot", (temp / "missing" / "shot.png").string()}, "' does not exist"},
        {{"--screenshot", "5:" + (temp / "missing" / "shot.png").string()}, "' does not exist"},
        {{"--screenshot", (file / "shot.png").string()}, "' is not a folder"},
        {{"--screenshot", "/proc/shot.png"}, "the folder '/proc' cannot be written"},
    };
    for (const Case& c : cases) {
        auto p = ParseCommandLine(c.args);
        // The arguments are printed because the cases have no names. An empty error fails here
        // too, which means a command line that is wrongly accepted is caught.
        EXPECT_NE(p.error.find(c.mentions), std::string::npos)
            << testing::PrintToString(c.args) << " gave: " << p.error;
        // The message must fit on one line, whatever the argument was.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
    }
    // A folder the user may not write; the superuser may write anywhere, so it is checked
    // with an ordinary user's rights.
    const fs::path locked = temp.Path() / "locked";
    fs::create_directory(locked);
    // This replaces the permissions outright: the owner may read and enter the folder but not
    // write, and group and others get nothing. The folder does exist, so the expected complaint is
    // about writing, not about a missing folder.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    tapfall_test::AsOrdinaryUser([&] {
        // --data-dir names the locked folder itself and --screenshot a file inside it, so both
        // ways of reaching the write check are tried. The vector type is spelled out because the
        // loop cannot deduce one from nested braces.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--data-dir", locked.string()},
              std::vector<std::string>{"--screenshot", (locked / "shot.png").string()}}) {
            auto p = ParseCommandLine(args);
            EXPECT_NE(p.error.find("cannot be written"), std::string::npos) << p.error;
        }
    });
}

}  // namespace
