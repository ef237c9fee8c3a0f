/*
 * Runs levelcheck::Prove on level fixtures read from disk and checks the verdict, the narrowest
 * window and the wording of the first failure. Load parses a JSON level into a template and
 * Options packs the settings; both tests hand the two to Prove. One test holds a table of levels
 * to the same expectations in process and forked, the other compares the two modes' turn data
 * field by field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/levelcheck/Proof.h"

namespace {

namespace fs = std::filesystem;

levelcheck::ProofOptions Options(double minWindowMs, int number, int jobs, bool inProcess) {
    levelcheck::ProofOptions o;
    o.minWindowMs = minWindowMs;
    o.number = number;
    o.jobs = jobs;
    o.inProcess = inProcess;
    return o;
}

std::shared_ptr<engine::Template> Load(const std::string& name) {
    std::ifstream in(fs::path(TAPFALL_TEST_FIXTURES) / "levels" / name);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Template::Parse(text.str(), name);
}

TEST(Proof, ProvesOrRefusesAsTheCheckersVerdictDoes) {
    struct Case {
        const char* level;
        double minWindowMs;
        int number;
        bool proven;
        double narrowestMs;   // 0: none
        const char* failure;  // the first reason, from its start; empty when proven
    };
    // narrow.json's 150 ms window passes a limit of 80 and fails one of 151. As number 1 it fails
    // even at 80, because the 250 ms floor for levels 1 to 5 applies on top of minWindowMs.
    const Case cases[] = {
        {"narrow.json", 80.0, 0, true, 150.0, ""},
        {"narrow.json", 151.0, 0, false, 150.0, "turn 1's widest winning window is 150 ms"},
        {"narrow.json", 80.0, 1, false, 150.0,
         "turn 1's widest winning window is 150 ms, under "
         "the 250 ms that levels 1 to 5 need"},
        {"void.json", 80.0, 0, false, 0.0, "breaks a template rule: piece"},
        {"unwinnable.json", 80.0, 0, false, 0.0, "no tap in turn 1 lands every piece"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " at " + std::to_string(c.minWindowMs) + " ms");
        for (bool inProcess : {false, true}) {
            SCOPED_TRACE(inProcess ? "in process" : "forked");
            levelcheck::Proof p =
                levelcheck::Prove(*Load(c.level), Options(c.minWindowMs, c.number, 2, inProcess));
            EXPECT_EQ(p.proven, c.proven);
            EXPECT_NEAR(p.narrowestMs, c.narrowestMs, 0.05);
            if (*c.failure) {
                ASSERT_FALSE(p.failures.empty());
                // rfind from position 0 can match only at the start, so this is a prefix test and
                // the rest of the message may change freely.
                EXPECT_EQ(p.failures[0].rfind(c.failure, 0), 0u) << p.failures[0];
            } else {
                // The streamed failures[0] is evaluated only when the expectation fails, that is,
                // when the list has an entry.
                EXPECT_TRUE(p.failures.empty()) << p.failures[0];
            }
        }
    }
}

TEST(Proof, InProcessTriesAgreeWithForkedOnesTurnByTurn) {
    auto level = Load("two_turns.json");
    const levelcheck::Proof forked = levelcheck::Prove(*level, Options(80.0, 0, 2, false));
    const levelcheck::Proof here = levelcheck::Prove(*level, Options(80.0, 0, 1, true));
    ASSERT_TRUE(forked.proven);
    // Must stop the test on a mismatch, since the loop indexes both lists by the first one's size.
    ASSERT_EQ(here.check.turns.size(), forked.check.turns.size());
    for (size_t i = 0; i < here.check.turns.size(); ++i) {
        const levelcheck::TurnWindow &a = here.check.turns[i], &b = forked.check.turns[i];
        EXPECT_EQ(a.tapFrame, b.tapFrame) << i;
        EXPECT_EQ(a.windowFirst, b.windowFirst) << i;
        EXPECT_EQ(a.windowLast, b.windowLast) << i;
        EXPECT_EQ(a.winningFrames, b.winningFrames) << i;
        EXPECT_EQ(a.narrowestOverlap, b.narrowestOverlap) << i;
    }
    // The runs use one job and two, so the play count may depend on neither the job count nor the
    // mode.
    EXPECT_EQ(here.check.playsRun, forked.check.playsRun);
}

}  // namespace
