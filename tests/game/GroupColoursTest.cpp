// The colour maths the checker judges groups by, against published values, and every
// shipped level's groups told apart in normal vision and the three dichromacies. The
// table it prints (smallest difference per level) is the colour table.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/levelcheck/GroupColours.h"
#include "game/model/XModelGame.h"

namespace {

using levelcheck::GroupColours;

// Pairs from the test data of Sharma, Wu and Dalal (2005), which exercise the hue-mean and
// rotation terms.
TEST(GroupColours, DeltaE2000MatchesThePublishedPairs) {
    struct Pair {
        // Each colour is a Lab triple: x is lightness, y and z are the two colour axes.
        glm::dvec3 a, b;
        double delta;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        // The tolerance is one unit in the fourth decimal, the precision of the table. Each pair
        // is then measured with its arguments swapped, since the difference must not depend on
        // which colour comes first.
        EXPECT_NEAR(GroupColours::DeltaE2000(p.a, p.b), p.delta, 1e-4);
        EXPECT_NEAR(GroupColours::DeltaE2000(p.b, p.a), p.delta, 1e-4);
    }
}

TEST(GroupColours, LabAndTheSimulationsKeepGreysAndKnownColours) {
    EXPECT_NEAR(GroupColours::Lab({1.0, 1.0, 1.0}).x, 100.0, 1e-3);
    const glm::dvec3 red = GroupColours::Lab({1.0, 0.0, 0.0});
    EXPECT_NEAR(red.x, 53.24, 0.01);
    EXPECT_NEAR(red.y, 80.09, 0.01);
    EXPECT_NEAR(red.z, 67.20, 0.01);
    for (GroupColours::Vision v : GroupColours::kVisions) {
        SCOPED_TRACE(GroupColours::Name(v));
        // A grey stays grey (each matrix row sums to one).
        const glm::dvec3 grey = GroupColours::Simulate({0.5, 0.5, 0.5}, v);
        EXPECT_NEAR(grey.r, 0.5, 2e-3);
        EXPECT_NEAR(grey.g, 0.5, 2e-3);
        EXPECT_NEAR(grey.b, 0.5, 2e-3);
    }
    // Red and green, far apart to most eyes, nearly meet without the middle cones.
    const glm::dvec3 r{0.8, 0.2, 0.2}, g{0.3, 0.6, 0.2};
    // The order matters: the vision is simulated on the RGB colours first, and only the results go
    // to Lab, where DeltaE2000 measures.
    auto delta = [&](GroupColours::Vision v) {
        return GroupColours::DeltaE2000(GroupColours::Lab(GroupColours::Simulate(r, v)),
                                        GroupColours::Lab(GroupColours::Simulate(g, v)));
    };
    EXPECT_GT(delta(GroupColours::Vision::Normal), 40.0);
    EXPECT_LT(delta(GroupColours::Vision::Deuteranopia), 15.0);
}

TEST(GroupColours, JudgeNamesTheGroupsTooAlikeAndAPieceOffItsGroundsHue) {
    const GroupColours::Group orange{"Orange", {0.55, 0.25, 0.05}, {0.95, 0.75, 0.55}};
    const GroupColours::Group blue{"Blue", {0.10, 0.25, 0.55}, {0.60, 0.75, 0.95}};
    // Amber differs from Orange by at most 0.02 in a channel (green 0.25 against 0.27), while Blue
    // stays far from both, so the alike pair is the one to be reported.
    const GroupColours::Group alsoOrange{"Amber", {0.56, 0.27, 0.05}, {0.95, 0.77, 0.55}};
    // Odd joins Blue's first colour to Orange's second, so the mismatch lies within one group.
    const GroupColours::Group offHue{"Odd", {0.10, 0.25, 0.55}, {0.95, 0.75, 0.55}};

    EXPECT_TRUE(GroupColours::Judge({orange, blue}).Passes());
    // A single group has no partner to compare with, so the smallest difference stays at the
    // marker -1 instead of a measured value.
    EXPECT_EQ(GroupColours::Judge({orange}).smallest[0], -1.0);
    const auto alike = GroupColours::Judge({orange, blue, alsoOrange});
    // Fatal on purpose: the next line calls front(), which is undefined on an empty list.
    ASSERT_FALSE(alike.Passes());
    EXPECT_NE(alike.failures.front().find("Amber"), std::string::npos) << alike.failures.front();
    const auto odd = GroupColours::Judge({orange, offHue});
    ASSERT_FALSE(odd.Passes());
    EXPECT_NE(odd.failures.front().find("Odd"), std::string::npos) << odd.failures.front();
}

TEST(GroupColours, EveryShippedLevelTellsItsGroupsApart) {
    // The resource root is shared by the whole process and other fixtures point it at temporary
    // folders, so it is set here before loading.
    engine::Resources::SetRoot(engine::Resources::DefaultRoot());
    std::string table =
        "level | groups | normal | deuteranopia | protanopia | tritanopia | hue gap\n";
    for (int level = 1; level <= XModelGame::LevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        auto tpl = engine::Resources::Load<engine::Template>("Level/Map" + std::to_string(level));
        ASSERT_TRUE(tpl);
        const auto groups = GroupColours::Groups(*tpl);
        ASSERT_FALSE(groups.empty());
        const auto report = GroupColours::Judge(groups);
        // Non-fatal, so every failure of a level is listed and the later levels are still judged.
        for (const std::string& f : report.failures) ADD_FAILURE() << f;
        char row[160];
        // The indices of smallest must follow the header's column order, 0 for normal to 3 for
        // tritanopia. A level with one group would print -1.0 under normal.
        std::snprintf(row, sizeof row, "%d | %d | %.1f | %.1f | %.1f | %.1f | %.0f\n", level,
                      report.groups, report.smallest[0], report.smallest[1], report.smallest[2],
                      report.smallest[3], report.widestHueGap);
        table += row;
    }
    std::printf("%s", table.c_str());
}

}  // namespace
