/*
 * Pins the rules by which a set of levels is accepted: which levels may rest, how far the
 * narrowest window may change from one level to the next, and how well a piece stands out from its
 * background. A parsed table of rests is handed to the ramp judge, which looks up a level there
 * when its step is too wide. Limits are tested on both sides, so moving one by a single
 * millisecond breaks a case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levelcheck/ContrastRule.h"
#include "game/levelcheck/RampRests.h"
#include "game/levelcheck/RampRule.h"

namespace {

using levelcheck::ContrastRule;
using levelcheck::RampRests;
using levelcheck::RampRule;

TEST(RampRests, ReadsEveryRowWithItsReason) {
    RampRests rests = RampRests::Parse(
        R"({"rests": [{"level": 12, "reason": "a breather"}, {"level": 20, "reason": "b"}]})",
        "rests.json");
    ASSERT_NE(rests.Reason(12), nullptr);
    EXPECT_EQ(*rests.Reason(12), "a breather");
    EXPECT_EQ(*rests.Reason(20), "b");
    // A level that is not listed gives a null pointer, so a caller has to test the result before
    // reading the reason.
    EXPECT_EQ(rests.Reason(13), nullptr);
    EXPECT_TRUE(RampRests::Parse(R"({"rests": []})", "rests.json").Empty());
}

TEST(RampRests, AMalformedTableNamesTheFileAndTheRow) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is matched as a part of the error text, so a case may leave out the file name
    // or the end of the sentence. Rows count from zero, and a level listed twice is reported at
    // its second row, /rests/1. A reason made of spaces counts as no reason.
    const Case cases[] = {
        {"{", "rests.json: /: malformed JSON"},
        {"[]", "rests.json: /: expected an object with \"rests\""},
        {R"({"rests": {}})", "rests.json: /rests: expected an array"},
        {R"({"rests": [3]})", "rests.json: /rests/0: expected an object"},
        {R"({"rests": [{"reason": "x"}]})", "rests.json: /rests/0/level: expected the level's"},
        {R"({"rests": [{"level": 0, "reason": "x"}]})", "/rests/0/level: expected the level's"},
        {R"({"rests": [{"level": "7", "reason": "x"}]})", "/rests/0/level: expected the level's"},
        {R"({"rests": [{"level": 7}]})", "rests.json: /rests/0/reason: expected the reason"},
        {R"({"rests": [{"level": 7, "reason": "  "}]})", "/rests/0/reason: expected the reason"},
        {R"({"rests": [{"level": 7, "reason": "a"}, {"level": 7, "reason": "b"}]})",
         "rests.json: /rests/1/level: level 7 is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            RampRests::Parse(c.text, "rests.json");
            // Reached only when Parse threw nothing. The failure is recorded and the loop goes on
            // to the remaining cases.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(RampRests, NoFileMeansNoRests) {
    // A missing file is an empty table and no error, unlike a file that is there but malformed,
    // which throws.
    EXPECT_TRUE(RampRests::Load("no-such-folder/ramp-rests.json").Empty());
}

TEST(RampRule, JudgesEachLevelAgainstTheOneBeforeIt) {
    // Level 3 is listed although it is an early level, so that a case below can show that the
    // listing does not help it; level 8 is a listing that counts.
    const RampRests rests = RampRests::Parse(
        R"({"rests": [{"level": 3, "reason": "early"}, {"level": 8, "reason": "a breather"}]})",
        "rests.json");
    struct Case {
        const char* what;
        std::vector<RampRule::Level> levels;
        const char* last;  // the last level's verdict, from its start
        bool fails;
    };
    // An early level may not be wider than the one before it, so 301 ms after 300 ms fails. From
    // the later levels on, the step is a factor from 0.8 to 1.25, both allowed: after 100 ms, 80
    // and 125 pass while 79 and 126 fail. A level is only compared with the number directly before
    // it, so level 9 after level 6 passes at three times the width, as does a level whose
    // predecessor has no window.
    const Case cases[] = {
        {"the first level", {{1, 300.0}}, "ok", false},
        {"early levels narrowing", {{1, 400.0}, {2, 300.0}}, "ok", false},
        {"early levels widening",
         {{1, 300.0}, {2, 301.0}},
         "fails: its narrowest window 301 ms "
         "is wider than level 1's 300 ms",
         true},
        {"an early level cannot rest", {{2, 300.0}, {3, 400.0}}, "fails:", true},
        {"a step within the factors", {{6, 100.0}, {7, 125.0}}, "ok", false},
        {"exactly the narrowest step", {{6, 100.0}, {7, 80.0}}, "ok", false},
        {"too wide a step",
         {{6, 100.0}, {7, 126.0}},
         "fails: its narrowest window 126 ms is "
         "1.26 times level 6's 100 ms",
         true},
        {"too narrow a step", {{6, 100.0}, {7, 79.0}}, "fails:", true},
        {"a listed rest", {{7, 100.0}, {8, 200.0}}, "rest: a breather", false},
        {"a gap in the numbers", {{6, 100.0}, {9, 300.0}}, "ok", false},
        {"after a level without windows", {{6, std::nullopt}, {7, 300.0}}, "ok", false},
        {"no winning schedule", {{6, 100.0}, {7, std::nullopt}}, "not judged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto verdicts = RampRule::Judge(c.levels, rests);
        ASSERT_EQ(verdicts.size(), c.levels.size());
        // Finding the text at position 0 makes this a test of how the verdict begins, so "fails:"
        // matches whatever explanation follows it.
        EXPECT_EQ(verdicts.back().word.rfind(c.last, 0), 0u) << verdicts.back().word;
        EXPECT_EQ(verdicts.back().Fails(), c.fails);
        if (c.fails) {
            EXPECT_NE(verdicts.back().failure.find("content/ramp-rests.json"), std::string::npos)
                << "says where a rest is listed";
        }
    }
}

TEST(RampRule, EarlyLevelsNeedAQuarterOfASecond) {
    // Levels 1 to 5 need at least 250 ms, and the second argument counts only when it is larger:
    // 80 becomes 250, while 300 stays 300. From level 6 on, and for level 0, that argument is used
    // unchanged.
    EXPECT_EQ(RampRule::RequiredWindowMs(1, 80.0), 250.0);
    EXPECT_EQ(RampRule::RequiredWindowMs(5, 300.0), 300.0);
    EXPECT_EQ(RampRule::RequiredWindowMs(6, 80.0), 80.0);
    EXPECT_EQ(RampRule::RequiredWindowMs(0, 80.0), 80.0) << "a named file is no shipped level";
}

TEST(ContrastRule, MeasuresAsTheWebGuidelinesDo) {
    EXPECT_DOUBLE_EQ(ContrastRule::Luminance(1, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(ContrastRule::Luminance(0, 0, 0), 0.0);
    // The ratio does not depend on the order of its arguments; black and white give 1.05 / 0.05 =
    // 21 both ways.
    EXPECT_NEAR(ContrastRule::Ratio(0.0, 1.0), 21.0, 1e-12);
    EXPECT_NEAR(ContrastRule::Ratio(1.0, 0.0), 21.0, 1e-12);
    // Grey #777 on white is the guidelines' 4.48:1.
    const double grey = ContrastRule::Luminance(0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0);
    EXPECT_NEAR(ContrastRule::Ratio(grey, 1.0), 4.48, 0.01);
    // Against a band, the nearer end decides.
    ContrastRule::Band band{"x", 0.1, 0.9, true};
    levelcheck::PieceTint white;
    EXPECT_NEAR(ContrastRule::PieceContrast(white, band), 1.05 / 0.95, 1e-9);
    EXPECT_FALSE(ContrastRule::Passes(ContrastRule::PieceContrast(white, band)));
}

TEST(ContrastRule, ReadsTheBandOfEachShippedBackground) {
    // Level 11 is the first to come round again, so it must name the same picture as level 1.
    for (int level : {1, 11}) {
        ContrastRule::Band band = ContrastRule::BackgroundBand(level);
        EXPECT_EQ(band.picture, "1/3.png") << "levels take the ten backgrounds in turn";
        ASSERT_TRUE(band.found) << level;
        EXPECT_LE(band.darkest, band.lightest);
        EXPECT_GE(band.darkest, 0.0);
        EXPECT_LE(band.lightest, 1.0);
    }
}

}  // namespace
