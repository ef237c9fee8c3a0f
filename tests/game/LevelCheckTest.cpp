#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/levelcheck/LevelCheck.h"

namespace {

namespace fs = std::filesystem;

fs::path Tool() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "tapfall-levelcheck";
}
fs::path Fixture(const std::string& name) {
    return fs::path(TAPFALL_TEST_FIXTURES) / "levels" / name;
}
fs::path ShippedLevel(int n) {
    return fs::read_symlink("/proc/self/exe").parent_path() / "content" / "resources" / "Level" /
           ("Map" + std::to_string(n) + ".json");
}

struct ToolRun {
    int status;
    std::string output;
};

ToolRun RunTool(const std::string& args) {
    std::string command = Tool().string() + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (!pipe) return run;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::shared_ptr<engine::Template> Load(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Template::Parse(text.str(), file.filename().string());
}

TEST(LevelCheckTool, ShippedLevelsAreWinnable) {
    ToolRun run = RunTool("--all");
    EXPECT_EQ(run.status, 0) << run.output;
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(run.output.find("Level/Map" + std::to_string(n) + ".json: winnable"),
                  std::string::npos)
            << run.output;
    EXPECT_NE(run.output.find("widest window"), std::string::npos);
}

TEST(LevelCheckTool, BrokenLevelsFailNamingTheReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"unwinnable.json", "UNWINNABLE: no tap in turn 1 lands every piece"},
        {"no_pieces.json", "group \"Empty\" has no pieces"},
        {"void.json", "piece \"Piece\" has nothing beneath its whole path"},
        {"shifted_frames.json", "sit in frames that differ along x"},
        {"no_map.json", "the template has no XMap"},
        {"missing.json", "cannot be read"},
    };
    for (const Case& c : cases) {
        ToolRun run = RunTool("--jobs 4 " + Fixture(c.file).string());
        EXPECT_EQ(run.status, 1) << c.file << "\n" << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.file << "\n" << run.output;
    }
}

TEST(LevelCheckTool, PlayReplaysASchedule) {
    ToolRun won = RunTool("--play " + ShippedLevel(2).string() + " --taps 60,134");
    EXPECT_EQ(won.status, 0);
    EXPECT_NE(won.output.find("outcome: won, 0 pieces left"), std::string::npos) << won.output;
    ToolRun bad = RunTool("--play " + ShippedLevel(1).string() + " --taps x");
    EXPECT_EQ(bad.status, 2);
}

TEST(LevelCheck, PlayReportsEachTurnAndRefusedTaps) {
    auto level = Load(ShippedLevel(2));
    // The first tap lands the first piece; a tap while it falls is refused; the second
    // piece is dropped straight onto the first one.
    levelcheck::PlayResult r = levelcheck::Play(*level, {60, 70, 163});
    ASSERT_GE(r.turns.size(), 2u);
    EXPECT_EQ(r.turns[0].outcome, levelcheck::TurnOutcome::Landed);
    EXPECT_EQ(r.refusedTaps, std::vector<int>{70});
    EXPECT_EQ(r.turns[0].periodFrames, 240);
    EXPECT_EQ(r.turns[1].tapFrame, 163);
    EXPECT_EQ(r.outcome, levelcheck::PlayResult::Outcome::Lost);
    EXPECT_EQ(r.leftCount, 1);
}

TEST(LevelCheck, SameScheduleSameOutcome) {
    auto level = Load(ShippedLevel(3));
    auto a = levelcheck::Play(*level, {227});
    auto b = levelcheck::Play(*level, {227});
    EXPECT_EQ(a.outcome, levelcheck::PlayResult::Outcome::Won);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.leftCount, b.leftCount);
}

}  // namespace
