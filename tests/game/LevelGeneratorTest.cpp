/*
 * Checks the level generator from three sides. Its random numbers are pinned to literal values, a
 * level it makes is parsed back from its JSON and judged afresh, and the command-line tool, run as
 * a child process, must write the same bytes. The parameterised test takes one seed and one target
 * through these stages in turn, and its ASSERT lines stop it before a later stage uses a level,
 * band or proof that is not there.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/resources/Template.h"
#include "game/levelcheck/ContrastRule.h"
#include "game/levelcheck/GroupColours.h"
#include "game/levelcheck/LevelGenerator.h"
#include "tests/fixtures/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace levelcheck;

// The sequence is part of what a seed means: a daily level is the same level on every
// machine only while these numbers stay what they are.
TEST(GeneratorRandom, GivesTheSameNumbersEverywhere) {
    GeneratorRandom zero(0), other(42);
    EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(zero.Next(), 0x6E789E6AA1B965F4ull);
    EXPECT_EQ(other.Next(), 0xBDD732262FEB6E95ull);
    // Range includes both ends. The loop can only show that no draw falls outside them; Range(5,
    // 5) below shows that a range of one number is valid and gives that number.
    for (int i = 0; i < 200; ++i) {
        const int n = other.Range(-3, 4);
        ASSERT_GE(n, -3);
        ASSERT_LE(n, 4);
    }
    EXPECT_EQ(other.Range(5, 5), 5);
    EXPECT_NE(LevelSeed(7, 0), LevelSeed(7, 1));
    EXPECT_NE(LevelSeed(7, 0), LevelSeed(8, 0));
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool that sits beside the test binary, found through /proc/self/exe, so both must be
// built into one folder. The arguments pass through a shell, which splits them at spaces. Returns
// the exit code, or -1 when the tool did not exit normally.
int RunTool(const std::string& args) {
    const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "tapfall-levelcheck";
    const int status = std::system((tool.string() + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct GeneratorCase {
    uint64_t seed;
    double targetMs;
};

class LevelGeneratorTable : public ::testing::TestWithParam<GeneratorCase> {};

// A generated level is one the checker proves on its own, near the target, in colours that
// stand out and tell its groups apart; the command writes the very bytes the library made
// for the seed, from another process.
TEST_P(LevelGeneratorTable, MakesAProvenLevelWithinTheTargetTheSameForTheSeed) {
    const GeneratorCase c = GetParam();
    GeneratorOptions options;
    // The library gets the seed derived for index 0, while the tool below gets the raw seed; the
    // bytes match only if the tool derives its first level's seed in the same way.
    options.seed = LevelSeed(c.seed, 0);
    options.targetWindowMs = c.targetMs;
    options.jobs = 2;
    std::optional<GeneratedLevel> level = GenerateLevel(options);
    ASSERT_TRUE(level) << "no level for seed " << c.seed;
    EXPECT_GE(level->mechanics.size(), 2u);

    auto tmpl = engine::Template::Parse(level->json, "Map1.json");
    EXPECT_TRUE(CheckRules(*tmpl).empty());
    EXPECT_TRUE(GroupColours::Judge(GroupColours::Groups(*tmpl)).Passes()) << level->json;
    const ContrastRule::Band band = ContrastRule::BackgroundBand(1);
    ASSERT_TRUE(band.found);
    for (const PieceTint& tint : PieceTints(*tmpl))
        EXPECT_TRUE(ContrastRule::Passes(ContrastRule::PieceContrast(tint, band))) << tint.piece;
    CheckOptions check;
    check.jobs = 2;
    CheckResult proof = Check(*tmpl, check);
    ASSERT_TRUE(proof.winnable) << level->json;
    ASSERT_EQ(proof.turns.size(), level->proof.turns.size());
    double narrowest = 1e9;
    for (const TurnWindow& t : proof.turns) {
        EXPECT_GE(t.WindowMs(), 80.0) << "turn " << t.turn + 1;
        EXPECT_FALSE(t.Sampled());
        narrowest = std::min(narrowest, t.WindowMs());
    }
    // The target may be missed by a fifth either way: 240 to 360 ms for 300, and 106.4 to 159.6 ms
    // for 133.
    EXPECT_NEAR(narrowest, c.targetMs, 0.2 * c.targetMs);
    EXPECT_EQ(narrowest, level->NarrowestMs());

    tapfall_test::TempFolder temp("generated");
    const fs::path out = temp.Path() / "levels";
    // The target is cut to whole milliseconds for the command line, so a case with a fraction
    // would ask the tool for a different level than the library made.
    ASSERT_EQ(RunTool("--generate 1 --jobs 2 --seed " + std::to_string(c.seed) + " --difficulty " +
                      std::to_string(static_cast<int>(c.targetMs)) + " --out " + out.string()),
              0);
    EXPECT_EQ(ReadAll(out / "Map1.json"), level->json);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndTargets, LevelGeneratorTable,
                         ::testing::Values(GeneratorCase{7, 300}, GeneratorCase{5, 133}));

TEST(LevelGeneratorTool, GenerateNeedsAFolder) {
    // Both calls must end with exit code 2: the first names no output folder, the second asks for
    // no levels.
    EXPECT_EQ(RunTool("--generate 2 --seed 1"), 2);
    EXPECT_EQ(RunTool("--generate 0 --out x"), 2);
}

}  // namespace
