/*
 * Holds the level checker to its verdicts from two sides: as a program run through a shell, judged
 * by exit status and printed text, and as the levelcheck library called in this process. The
 * program tests put shipped levels, broken fixtures or a temporary content folder on a command
 * line and look for the exact phrases a user would read. The library tests load a template, play
 * it to a given turn and compare figures. The quick sweep of tap frames is trusted only as far as
 * it equals slow replays from the first frame, which a parameterized suite samples level by level.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/levelcheck/ForkSweep.h"
#include "game/levelcheck/LevelCheck.h"
#include "game/play/XItemPath.h"
#include "tests/fixtures/TempFolder.h"

// Sanitizer builds play a level many times slower; the shipped levels are checked in the
// plain builds (and by the checker itself in CI) instead.
#if defined(__SANITIZE_ADDRESS__)
#define TAPFALL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC through the macro tested first. The check
// is nested because a preprocessor without __has_feature could not parse the call within one
// combined condition.
#define TAPFALL_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using tapfall_test::TempFolder;

// Found beside the running test binary through Linux's /proc, so the working directory does not
// matter; the build has to put both programs in one folder.
fs::path Tool() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tapfall-levelcheck";
}
// An empty name gives the levels folder with a trailing separator, which the folder test relies
// on.
fs::path Fixture(const std::string& name) {
    return fs::path(TAPFALL_TEST_FIXTURES) / "levels" / name;
}
// Reads the content folder next to the test binary, the copy laid out for the build, and does not
// check that level n exists.
fs::path ShippedLevel(int n) {
    return fs::read_symlink("/proc/self/exe").parent_path() / "content" / "resources" / "Level" /
           ("Map" + std::to_string(n) + ".json");
}

// A status of -1 means that no exit code was obtained; the tool's own codes seen in these tests
// are 0 to 3.
struct ToolRun {
    int status;
    std::string output;
};

// Runs the tool with its standard output, and its error output too when asked.
ToolRun RunTool(const std::string& args, bool withErrors = false) {
    // The shell splits args at spaces, so a path inside it must hold none. Error output is dropped
    // by default, which keeps the text clean enough to parse as JSON.
    std::string command = Tool().string() + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (!pipe) return run;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
    // Comes after the read loop has met end of file: closing earlier could cut the tool off in the
    // middle of its output. The call also waits for the exit status.
    int status = pclose(pipe);
    // pclose gives a wait status, not an exit code, so it is unpacked first. A tool that is not
    // there shows up as the shell's 127, which no test expects.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The file's bare name goes along as the template's source name. A file that cannot be opened is
// not noticed here: the parser then gets empty text.
std::shared_ptr<engine::Template> Load(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Template::Parse(text.str(), file.filename().string());
}

TEST(LevelCheckTool, ShippedLevelsKeepTheStandard) {
#ifdef TAPFALL_SANITIZED
    // GTEST_SKIP returns from the test, so the code after it still compiles in sanitizer builds
    // but does not run.
    GTEST_SKIP() << "checked by tapfall-levelcheck --all in the plain builds";
#endif
    ToolRun run = RunTool("--all");
    EXPECT_EQ(run.status, 0) << run.output;
    // Each level is looked for by name, since the exit status and the total alone would not show
    // which one lost its verdict.
    for (int n = 1; n <= 28; ++n)
        EXPECT_NE(run.output.find("Level/Map" + std::to_string(n) + ".json: winnable"),
                  std::string::npos)
            << run.output;
    EXPECT_NE(run.output.find("widest window"), std::string::npos);
    EXPECT_NE(run.output.find("28 levels checked"), std::string::npos) << run.output;
    // A warning does not have to change the exit status, so its absence is asked for separately.
    EXPECT_EQ(run.output.find("WARNING"), std::string::npos)
        << "every piece tint stands out from its background: " << run.output;
    // The ramp verdict is a line of its own for each level, apart from the winnable line.
    for (int n = 1; n <= 28; ++n)
        EXPECT_NE(run.output.find("Level/Map" + std::to_string(n) + ".json: ramp ok"),
                  std::string::npos)
            << n;
}

// Every file gets a run of its own, so the status of 1 belongs to that file and cannot come from a
// neighbour in the table.
TEST(LevelCheckTool, BrokenLevelsFailNamingTheFileAndTheReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    // Reasons are matched as substrings, so a row may quote just the part that tells its failure
    // from the others. Rewording a message in the checker means changing its row here.
    const Case cases[] = {
        {"unwinnable.json", "UNWINNABLE: no tap in turn 1 lands every piece"},
        {"no_pieces.json", "group \"Empty\" has no pieces"},
        {"void.json", "piece \"Piece\" has nothing beneath its whole path"},
        {"shifted_frames.json", "sit in frames that differ along x"},
        {"no_map.json", "the template has no XMap"},
        {"missing.json", "cannot be read"},
        {"nothing_to_play.json", "nothing to play: the level has no XItemGroup"},
        {"inactive_groups.json", "nothing to play: every item group (\"Group\") is inactive"},
        {"zero_time.json", "piece \"Piece\" has m_totalTime 0: one pass must last"},
        {"tiny_time.json", "one pass must last at least one frame"},
        {"no_collider.json", "piece \"Piece\" of group \"Group\" has no BoxCollider"},
        {"own_ground.json", "itself or one of its own pieces, as its ground"},
        {"zero_scale.json", "object \"Piece\" has scale [0, 1, 1]: every scale must be positive"},
        {"negative_scale.json", "object \"Ground\" has scale [-4, 1, 1]"},
        {"two_maps.json", "the template has 2 XMaps (on \"Map\", \"SecondMap\")"},
        {"disabled_map.json", "the XMap on \"Map\" is disabled"},
        {"inactive_root.json", "the root object \"Map\" is inactive"},
        // A map that never arrives, or arrives before it left, and a level drawn too small.
        {"never_in_view.json",
         "the XMap on \"Map\" has m_appearTime 1E+30: the map slides so long that the player "
         "never sees it whole"},
        {"negative_appear.json", "m_appearTime -1: the map cannot slide for a negative time"},
        {"tiny_root.json", "piece \"Piece\" is 1E-30 by 1E-30 units in the world"},
        {"too_many_pieces.json", "the level has 40 pieces, over the size rule's 32"},
        // Taps that land, but not as a player sees a landing: only off screen, or only with
        // the piece hanging over its ground's edge.
        {"off_screen.json",
         "no tap in turn 1 lands every piece in a way that counts: 18 tap frames land them "
         "only while the map slides in (it is in view from frame 42) or a piece is off screen"},
        {"off_centre.json", "and 7 leave a piece resting off its centre over its ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = Fixture(c.file).string();
        ToolRun run = RunTool("--jobs 4 " + file);
        EXPECT_EQ(run.status, 1) << run.output;
        // The prefix is the path exactly as it was passed, which lets a user match a verdict to an
        // argument.
        EXPECT_NE(run.output.find(file + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
}

TEST(LevelCheckTool, AFolderGivenAsALevelIsNamedAsOne) {
    // Fixture("") ends in a separator, and parent_path() takes off only that, leaving ".../levels"
    // itself and not the folder above it.
    const std::string folder = Fixture("").parent_path().string();
    ToolRun check = RunTool(folder);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.output.find(folder + ": FAILED: is a folder, not a level file"),
              std::string::npos)
        << check.output;
    // Merges error output, so the message may come on either stream; the check above drops error
    // output and thus needs its verdict on standard output.
    ToolRun play = RunTool("--play " + folder + " --taps 3", true);
    EXPECT_EQ(play.status, 1);
    EXPECT_NE(play.output.find("is a folder"), std::string::npos) << play.output;
}

// What the checker was asked to print is its verdict: when it cannot be written, a level
// that passes still ends the run as a failure, and says why.
TEST(LevelCheckTool, AVerdictThatCannotBeWrittenIsAFailure) {
    // The order of the redirections matters: error output is first pointed at the pipe, then
    // standard output alone moves to /dev/full, where writes fail for lack of space. Swapped, both
    // would go to /dev/full and the message would be lost. RunTool adds redirections of its own,
    // so it does not serve here.
    const std::string command =
        Tool().string() + " --json " + ShippedLevel(1).string() + " 2>&1 >/dev/full";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string said;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) said.append(buf.data(), n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_NE(said.find("could not write standard output"), std::string::npos) << said;
}

// Status 2 keeps a mistyped command apart from status 1, a level that failed, so a script can tell
// them from each other.
TEST(LevelCheckTool, BadOptionValuesAreUsageErrorsNamingTheOption) {
    struct Case {
        const char* args;
        const char* message;
    };
    // "3x" shows that a number with trailing letters is refused and not read as 3; a lone "--jobs"
    // covers an option whose value is absent.
    const Case cases[] = {
        {"--jobs abc x.json",
         "--jobs takes a whole number of worker processes (1 or more), "
         "not \"abc\""},
        {"--jobs 0 x.json", "--jobs takes a whole number"},
        {"--jobs 3x x.json", "not \"3x\""},
        {"--min-window fast x.json", "--min-window takes a time in milliseconds"},
        {"--min-window -5 x.json", "--min-window takes a time in milliseconds"},
        {"--jobs", "--jobs needs a number"},
        {"--bogus", "unknown option --bogus"},
        {"", "name level files or pass --all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = RunTool(c.args, true);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
    }
}

TEST(LevelCheckTool, TurnsNarrowerThanTheMinimumFail) {
    // narrow.json's one window is 150 ms.
    const std::string file = Fixture("narrow.json").string();
    // Without the option the minimum is 80 ms, so 150 ms passes; asking for 200 ms turns the same
    // file into a failure.
    ToolRun passes = RunTool(file);
    EXPECT_EQ(passes.status, 0) << passes.output;
    ToolRun fails = RunTool("--min-window 200 " + file);
    EXPECT_EQ(fails.status, 1) << fails.output;
    EXPECT_NE(fails.output.find("FAILED: turn 1's widest winning window is 150 ms, under the "
                                "200 ms minimum (--min-window)"),
              std::string::npos)
        << fails.output;
}

// The 150 ms level clears the general 80 ms minimum but not the 250 ms asked of levels 1 to 5, so
// it is called winnable and still faulted.
TEST(LevelCheckTool, AllWantsEveryLevelAndWideEarlyLevels) {
    // A content folder whose level 1 is narrow.json (150 ms) and whose other levels are missing.
    TempFolder content("levelcheck-content");
    fs::create_directories(content.Path() / "resources" / "Level");
    fs::copy_file(Fixture("narrow.json"), content.Path() / "resources" / "Level" / "Map1.json");
    ToolRun run = RunTool("--content-dir " + content.Path().string() + " --all");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Level/Map1.json: winnable in 1 turn"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("under the 250 ms that levels 1 to 5 need"), std::string::npos)
        << run.output;
    for (int n = 2; n <= 28; ++n)
        EXPECT_NE(run.output.find("Level/Map" + std::to_string(n) +
                                  ".json: FAILED: missing: the game plays levels 1 to 28"),
                  std::string::npos)
            << n;
    // Missing levels count towards the total, so it stays at 28 with a single file present.
    EXPECT_NE(run.output.find("28 levels checked"), std::string::npos) << run.output;
}

TEST(LevelCheckTool, ADamagedRestsTableFailsTheRunNamingIt) {
    TempFolder content("levelcheck-rests");
    fs::create_directories(content.Path() / "resources" / "Level");
    fs::copy_file(Fixture("two_turns.json"), content.Path() / "resources" / "Level" / "Map1.json");
    // The entry has a level but no reason; the expected message points at the absent field by its
    // path, /rests/0/reason, where 0 is the first entry.
    std::ofstream(content.Path() / "ramp-rests.json") << R"({"rests": [{"level": 9}]})";
    ToolRun run = RunTool("--content-dir " + content.Path().string() + " --all", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ramp-rests.json: /rests/0/reason: expected the reason"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Level/Map1.json: ramp ok"), std::string::npos)
        << "the levels are judged all the same";
}

TEST(LevelCheckTool, JsonAndReportCarryTheFiguresOfEveryLevel) {
    TempFolder out("levelcheck-report");
    const fs::path svg = out.Path() / "ramp.svg";
    const std::string two = Fixture("two_turns.json").string();
    const std::string narrow = Fixture("narrow.json").string();
    // The report lists levels in the order of these arguments, which the indexes 0, 1 and 2 below
    // depend on. The failing level comes last and must not keep the others from being reported.
    ToolRun run = RunTool("--json --report " + svg.string() + " " + two + " " + narrow + " " +
                          Fixture("void.json").string());
    EXPECT_EQ(run.status, 1) << "void.json fails";
    // With exceptions turned off, text that is not JSON gives a discarded value, so the assertion
    // can print what the tool wrote.
    nlohmann::json report = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.output;
    EXPECT_EQ(report["pass"], false);
    EXPECT_EQ(report["minWindowMs"], 80.0);
    ASSERT_EQ(report["levels"].size(), 3u);

    const auto& first = report["levels"][0];
    EXPECT_EQ(first["name"], two);
    EXPECT_EQ(first["pass"], true);
    ASSERT_EQ(first["turns"].size(), 2u);
    // Starting values that no turn should exceed: a share is at most the whole, 1, and 1e9 ms is
    // far beyond any window here.
    double narrowest = 1e9, smallestShare = 1.0;
    for (const auto& turn : first["turns"]) {
        // Both ends of a window belong to it, hence the + 1: frames 10 to 16 are 7 frames, and 7 *
        // 1000 / 60 is 116.7 ms, which messages round to 117.
        const int frames = turn["windowLast"].get<int>() - turn["windowFirst"].get<int>() + 1;
        EXPECT_NEAR(turn["windowMs"].get<double>(), frames * 1000.0 / 60, 0.1);
        EXPECT_GT(turn["share"].get<double>(), 0.0);
        narrowest = std::min(narrowest, turn["windowMs"].get<double>());
        smallestShare = std::min(smallestShare, turn["share"].get<double>());
    }
    // The level's figure is the smallest over its turns, so one tight turn decides it however wide
    // the others are.
    EXPECT_EQ(first["narrowestWindowMs"], narrowest);
    EXPECT_EQ(first["windowAfterSlideInMs"], narrowest);
    EXPECT_EQ(first["inViewFrame"], 42);
    EXPECT_EQ(first["narrowestOverlap"], 0.5) << "the second piece lands beside the first";
    EXPECT_EQ(first["narrowestShare"], smallestShare);
    EXPECT_EQ(first["schedule"].size(), 2u);
    EXPECT_EQ(report["levels"][1]["narrowestWindowMs"], 150.0);
    const auto& broken = report["levels"][2];
    EXPECT_EQ(broken["pass"], false);
    // A failed level carries null here, which a reader of the report cannot mistake for a window
    // of 0 ms.
    EXPECT_TRUE(broken["narrowestWindowMs"].is_null());
    ASSERT_EQ(broken["failures"].size(), 1u);
    EXPECT_NE(broken["failures"][0].get<std::string>().find("nothing beneath its whole path"),
              std::string::npos);

    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const std::string chart = text.str();
    // rfind with position 0 can match only at the very start, so this asks that the chart begins
    // with the svg tag.
    EXPECT_EQ(chart.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << chart;
    EXPECT_NE(chart.find("</svg>"), std::string::npos);
    EXPECT_NE(chart.find("<title>" + two + "</title>"), std::string::npos);
    EXPECT_NE(chart.find(Fixture("void.json").string() + ": fails"), std::string::npos);
    EXPECT_NE(chart.find("minimum 80 ms"), std::string::npos);
    EXPECT_NE(chart.find(">150</text>"), std::string::npos) << "narrow.json's bar is labelled";
}

// The exit status carries the ending: 0 won, 1 lost, 3 not finished, while 2 stays reserved for
// bad arguments, as the last run shows.
TEST(LevelCheckTool, PlayTellsAScriptHowTheScheduleEnded) {
    struct Case {
        const char* taps;
        int status;
        const char* outcome;
    };
    // The first two rows share the first tap and differ only in the second, so the timing of the
    // last drop alone decides between won and lost.
    const Case cases[] = {
        {"361,456", 0, "outcome: won, 0 pieces left"},
        // The second piece dropped onto the first.
        {"361,520", 1, "outcome: lost, 1 piece left"},
        // No tap while anything travels: play runs out of frames.
        {"9000", 3, "outcome: not finished, 2 pieces left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        ToolRun run = RunTool("--play " + ShippedLevel(2).string() + " --taps " + c.taps);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.outcome), std::string::npos) << run.output;
    }
    ToolRun bad = RunTool("--play " + ShippedLevel(1).string() + " --taps x");
    EXPECT_EQ(bad.status, 2);
}

// The ramp is judged apart from the width rule: level 1's 117 ms is below the 250 ms for early
// levels, yet its ramp is ok. Level 2 fails the ramp because 150 is more than 117.
TEST(LevelCheckTool, TheRampNeverWidensAgainInTheEarlyLevels) {
    // Level 1 is two_turns.json (narrowest 117 ms), level 2 narrow.json (150 ms): wider.
    TempFolder content("levelcheck-ramp");
    const fs::path dir = content.Path() / "resources" / "Level";
    fs::create_directories(dir);
    fs::copy_file(Fixture("two_turns.json"), dir / "Map1.json");
    fs::copy_file(Fixture("narrow.json"), dir / "Map2.json");
    ToolRun run = RunTool("--content-dir " + content.Path().string() + " --all");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Level/Map1.json: ramp ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Level/Map2.json: FAILED: the ramp: its narrowest window 150 ms "
                              "is wider than level 1's 117 ms: levels 1 to 5 never narrow and "
                              "then widen again"),
              std::string::npos)
        << run.output;
}

// A refused tap uses up no turn: 370 goes to its own list, and the second turn's tap is 520. The
// period counts a pass there and back, so 241 frames a pass make 482.
TEST(LevelCheck, PlayReportsEachTurnAndRefusedTaps) {
    auto level = Load(ShippedLevel(2));
    // The first tap lands the first piece; a tap while it falls is refused; the second
    // piece is dropped straight onto the first one.
    levelcheck::PlayResult r = levelcheck::Play(*level, {361, 370, 520});
    // Fatal, because the lines below index both turns.
    ASSERT_GE(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].outcome, levelcheck::TurnOutcome::Landed);
    EXPECT_EQ(r.refusedTaps, std::vector<int>{370});
    // A 4 s pass lasts 241 frames as the routine sums its steps.
    EXPECT_EQ(r.turns[0].periodFrames, 482);
    // At 60 frames a second, 0.7 s is 42 frames.
    EXPECT_EQ(r.inViewFrame, 42) << "0.7 s of slide-in";
    EXPECT_EQ(r.turns[1].tapFrame, 520);
    EXPECT_EQ(r.outcome, levelcheck::PlayResult::Outcome::Lost);
    EXPECT_EQ(r.leftCount, 1);
}

TEST(LevelCheck, SameScheduleSameOutcome) {
    auto level = Load(ShippedLevel(3));
    auto a = levelcheck::Play(*level, {227});
    auto b = levelcheck::Play(*level, {227});
    // Passes of 2.5 s and 1.5 s last 151 and 91 frames: together they repeat only after
    // the least common multiple of 302 and 182 frames.
    levelcheck::LivePlay play(*level);
    // No taps and turn 0: the play stops once the first turn is there to read, before anything is
    // dropped.
    ASSERT_TRUE(play.RunToTurn({}, 0));
    // 302 is 2 * 151 and 182 is 2 * 91; 151 and 91 share no factor, so the least common multiple
    // is 2 * 151 * 91 = 27482.
    EXPECT_EQ(play.Result().turns[0].periodFrames, 27482);
    EXPECT_EQ(a.outcome, levelcheck::PlayResult::Outcome::Won);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.leftCount, b.leftCount);
}

TEST(LevelCheck, TheReportedPeriodIsTheOneThePiecesRepeatAt) {
    std::ifstream in(Fixture("narrow.json"));
    std::stringstream text;
    text << in.rdbuf();
    for (float passTime : {0.8f, 1.0f, 1.5f, 2.0f, 2.5f, 4.0f}) {
        SCOPED_TRACE(passTime);
        // A fresh copy for each pass time, since the replacement below uses up the text it looks
        // for.
        std::string level = text.str();
        const std::string field = "\"m_totalTime\": 1.0";
        // Must match the fixture's spelling to the character. If narrow.json is reformatted, find
        // returns npos and replace throws std::out_of_range.
        level.replace(level.find(field), field.size(),
                      "\"m_totalTime\": " + std::to_string(passTime));
        levelcheck::LivePlay play(*engine::Template::Parse(level, "narrow.json"));
        ASSERT_TRUE(play.RunToTurn({}, 0));
        // The routine's own count, whose repeat the path's tests hold to its positions.
        EXPECT_EQ(play.Result().turns[0].periodFrames,
                  2 * XItemPath::FramesPerPass(passTime, levelcheck::kFrameStep));
    }
}

// A branched sweep of one turn against replays of the schedule from the first frame, at
// every `stride`-th frame of one period; returns the frames that landed.
int ExpectSweepMatchesReplays(const engine::Template& level, const std::vector<int>& before,
                              int turn, int stride) {
    levelcheck::LivePlay play(level);
    // A schedule that does not reach the turn leaves nothing to sweep, so 0 comes back and no
    // frames are compared.
    if (!play.RunToTurn(before, turn)) return 0;
    const levelcheck::TurnRecord record = play.Result().turns[turn];
    // Periods can run to tens of thousands of frames, and each replay starts from frame one, so
    // the sweep stops at 600. A stride of 13 then means at most 47 replays, one of 7 at most 86.
    const int count = std::min(record.periodFrames, 600);
    std::vector<levelcheck::TapResult> branched = levelcheck::ForkSweep(play, count, 3);
    EXPECT_EQ(play.Result().turns.size(), static_cast<size_t>(turn) + 1)
        << "the play itself was never tapped";
    EXPECT_EQ(branched.size(), static_cast<size_t>(count));
    int landed = 0;
    for (int i = 0; i < count; i += stride) {
        std::vector<int> schedule = before;
        // Index i counts from the start of the turn, while a schedule holds frames of the whole
        // play: in a turn starting at frame 100, result 5 is a tap at frame 105.
        schedule.push_back(record.startFrame + i);
        const levelcheck::TapResult replay = levelcheck::PlayTurn(level, schedule, turn);
        // Compared first by itself, so a wrong outcome is told apart from a difference elsewhere
        // in the result.
        EXPECT_EQ(branched[i].outcome, replay.outcome) << "frame " << schedule.back();
        EXPECT_EQ(branched[i], replay) << "frame " << schedule.back();
        // Counts sampled frames only; it is the number of landing frames in the sweep just when
        // stride is 1.
        landed += branched[i].outcome == levelcheck::TurnOutcome::Landed;
    }
    return landed;
}

TEST(LevelCheck, BranchedSweepAgreesWithReplaysFromTheFirstFrame) {
    auto level = Load(Fixture("two_turns.json"));
    levelcheck::LivePlay probe(*level);
    // The probe only supplies the period to compare with. The tap at 74 has to complete the first
    // turn, or turn 1 is not reached.
    ASSERT_TRUE(probe.RunToTurn({74}, 1));
    const int period = probe.Result().turns[1].periodFrames;
    // Stride 1 replays every swept frame. The upper bound below tells of a failing frame only
    // while the period stays within the helper's 600-frame cap.
    const int landed = ExpectSweepMatchesReplays(*level, {74}, 1, 1);
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, period) << "the turn both lands and fails somewhere";
}

// One case a level, shipped or broken: each sweep is a replay per sampled frame.
struct SweptLevel {
    std::string name;  // "Map7" for a shipped level, else a fixture's file name
    int stride;        // every how many frames a sweep's result is replayed
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SweptLevel; failures then print the level's name, not the bytes of the struct.
void PrintTo(const SweptLevel& level, std::ostream* os) {
    *os << level.name;
}

// Names have to stay unique once cut at the dot, because they become test names. Fixtures are
// sampled more densely than shipped levels, at every 7th frame against every 13th.
std::vector<SweptLevel> SweptLevels() {
    std::vector<SweptLevel> levels;
    for (int n = 1; n <= 28; ++n) levels.push_back({"Map" + std::to_string(n), 13});
    for (const char* name : {"unwinnable.json", "off_screen.json", "off_centre.json", "void.json",
                             "shifted_frames.json", "narrow.json"})
        levels.push_back({name, 7});
    return levels;
}

class BranchedSweep : public ::testing::TestWithParam<SweptLevel> {};

TEST_P(BranchedSweep, AgreesWithReplays) {
#ifdef TAPFALL_SANITIZED
    GTEST_SKIP() << "a replay per sampled frame of the level";
#endif
    const SweptLevel& level = GetParam();
    // The "Map" prefix alone picks the folder: "Map7" becomes ShippedLevel(7). A fixture whose
    // name began with "Map" would be taken for a shipped level.
    const fs::path file = level.name.rfind("Map", 0) == 0
                              ? ShippedLevel(std::stoi(level.name.substr(3)))
                              : Fixture(level.name);
    // Sweeps the first turn with no earlier taps. The landed count is ignored, since levels that
    // cannot be won belong here too and only agreement matters. The loaded template lives until
    // the call returns.
    ExpectSweepMatchesReplays(*Load(file), {}, 0, level.stride);
}

INSTANTIATE_TEST_SUITE_P(EveryShippedAndBrokenLevel, BranchedSweep,
                         ::testing::ValuesIn(SweptLevels()),
                         [](const ::testing::TestParamInfo<SweptLevel>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "off_screen.json" is cut to "off_screen"; "Map7" has no dot and
                             // stays whole.
                             std::string name =
                                 info.param.name.substr(0, info.param.name.find('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Closes the loop between search and play: the tap frames that Check picks are handed to Play,
// which must win with them from the first frame.
TEST(LevelCheck, CheckFindsASchedulePlayConfirms) {
    auto level = Load(Fixture("two_turns.json"));
    levelcheck::CheckOptions options;
    options.jobs = 2;
    levelcheck::CheckResult r = levelcheck::Check(*level, options);
    ASSERT_TRUE(r.winnable);
    ASSERT_EQ(r.turns.size(), 2u);
    std::vector<int> schedule;
    // The window's ends are inclusive, so a tap on either of them is allowed.
    for (const auto& t : r.turns) {
        EXPECT_GE(t.tapFrame, t.windowFirst);
        EXPECT_LE(t.tapFrame, t.windowLast);
        schedule.push_back(t.tapFrame);
    }
    EXPECT_EQ(levelcheck::Play(*level, schedule).outcome, levelcheck::PlayResult::Outcome::Won);
}

}  // namespace
