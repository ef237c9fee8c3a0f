/*
 * Checks how landings are turned into stars and how the records per level are written, parsed,
 * merged and kept on disk. The StarRule and LevelRecords tests work on values in memory, while the
 * RecordsTest ones go through the game model and its data folder, with Restart giving a model that
 * reads what was saved. A record holds the best stars, a count that rises by one with each
 * RecordPlay, and the sum of that call's last argument.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "GameFixture.h"
#include "framework/storage/XStorageFile.h"
#include "game/model/StarRule.h"
#include "game/model/XRecordData.h"

namespace {

// Grounds 4 wide centred at 0 unless a case says otherwise; the pieces' span in x.
TEST(StarRule, StarsFromHowCentredTheLandingsAre) {
    struct Case {
        const char* name;
        std::vector<GroundLanding> landings;
        int stars;
    };
    // Each landing gives the ground's left and right, then the pieces' left and right; what counts
    // is the distance between the two middles. On these grounds -0.27 to 0.73 has its middle at
    // 0.23 and earns three stars, 0.25 earns two, 0.69 still two and 0.72 one.
    const Case cases[] = {
        {"dead centre", {{-2, 2, -0.5f, 0.5f}}, 3},
        {"just inside three stars", {{-2, 2, -0.27f, 0.73f}}, 3},
        {"just past three stars", {{-2, 2, -0.25f, 0.75f}}, 2},
        {"left of centre counts as right", {{-2, 2, -0.9f, 0.1f}}, 2},
        {"two stars at its edge", {{-2, 2, 0.19f, 1.19f}}, 2},
        {"past two stars", {{-2, 2, 0.22f, 1.22f}}, 1},
        {"centre over the edge", {{-2, 2, 1.5f, 2.5f}}, 1},
        {"an off-centre ground far from the origin", {{8, 12, 9.5f, 10.5f}}, 3},
        {"two pieces side by side, centred together", {{-2, 2, -1.0f, 1.0f}}, 3},
        {"the worst ground decides",
         {{-2, 2, -0.5f, 0.5f}, {4, 8, 5.5f, 6.5f}, {-2, 2, 0.5f, 1.5f}},
         1},
        {"every ground clean", {{-2, 2, -0.5f, 0.5f}, {4, 8, 5.6f, 6.6f}}, 3},
        {"a ground of no width", {{1, 1, 0.5f, 1.5f}}, 1},
        {"nothing to judge", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StarRule::Stars(c.landings), c.stars);
    }
}

TEST(LevelRecords, ReadWriteAndMergeNeverLowers) {
    XRecordData mine;
    mine.SetLevels({{1, {3, 4, 50}}, {2, {1, 2, 9}}});
    EXPECT_EQ(mine.Levels, "1:3:4:50;2:1:2:9");
    XRecordData theirs;
    theirs.SetLevels({{1, {2, 6, 40}}, {3, {2, 1, 7}}});
    const auto merged = mine.MergedWith(theirs).ParseLevels();
    // Each field takes the larger value by itself: level 1 joins {3, 4, 50} and {2, 6, 40} into
    // {3, 6, 50}, a record neither side had. Levels known to one side are carried over.
    const std::map<int32_t, LevelRecord> expected{{1, {3, 6, 50}}, {2, {1, 2, 9}}, {3, {2, 1, 7}}};
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(theirs.MergedWith(mine).ParseLevels(), expected) << "the order does not matter";
}

TEST(LevelRecords, EntriesThatCannotBeReadAreLeftOutAndNamed) {
    XRecordData damaged;
    // Refused in turn: a level that is no number, four stars, a field too few, a field too many
    // and a negative value. The empty entry between the two semicolons is skipped without being
    // reported, hence five problems.
    damaged.Levels = "1:3:4:50;x:1:1:1;2:4:1:1;3:1:1;4:1:1:1:1;5:-1:0:0;;6:2:3:4";
    std::vector<std::string> problems;
    const auto levels = damaged.ParseLevels(&problems);
    const std::map<int32_t, LevelRecord> expected{{1, {3, 4, 50}}, {6, {2, 3, 4}}};
    EXPECT_EQ(levels, expected);
    ASSERT_EQ(problems.size(), 5u) << testing::PrintToString(problems);
    EXPECT_NE(problems[0].find("\"x:1:1:1\""), std::string::npos) << problems[0];
}

using RecordsTest = gametest::GameFixture;

// Two games on one data folder: each keeps the other's records, and the better of each.
TEST_F(RecordsTest, RecordsOfTwoProcessesAreMergedBestWins) {
    auto& model = Model();
    model.RecordPlay(1, true, 2, 30);
    // The child has its own copy of memory, so the data folder is all the two games share. It ends
    // through _exit, which skips the test framework's teardown, and reports by its exit code.
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto& other = Restart();
        other.RecordPlay(1, true, 3, 5);
        other.RecordPlay(2, false, 0, 12);
        ::_exit(other.Record(1).stars == 3 ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    model.RecordPlay(1, true, 1, 20);  // a worse win here lowers nothing
    // The last number shows that the saved record is taken in before the new play is added: 30 + 5
    // + 20 = 55. Adding 20 to the 30 in memory and then keeping the larger would give 50.
    EXPECT_EQ(model.Record(1), (LevelRecord{3, 3, 55}));
    EXPECT_EQ(model.Record(2), (LevelRecord{0, 1, 12}));
    EXPECT_EQ(model.TotalStars(), 3);
    auto& restarted = Restart();
    EXPECT_EQ(restarted.Record(1), (LevelRecord{3, 3, 55}));
    EXPECT_EQ(restarted.Record(2), (LevelRecord{0, 1, 12}));
}

TEST_F(RecordsTest, ADamagedRecordFileIsKeptAsideAndProgressStays) {
    auto& model = Model();
    model.CurrentLevelID = 1;
    model.CompleteLevel();
    // The running model is not told of this; the damage is met when Restart reads the folder.
    Corvel::XStorageFile::Write(dataDir / "records", "not a record");
    auto& restarted = Restart();
    EXPECT_EQ(restarted.LastLevelID(), 2) << "the progress file is its own";
    EXPECT_EQ(restarted.Record(1), LevelRecord{});
    restarted.RecordPlay(1, true, 3, 4);
    size_t copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        copies += entry.path().filename().string().starts_with("records") &&
                  entry.path().filename() != "records";
    EXPECT_EQ(copies, 1u) << "the damaged file is copied aside before it is replaced";
    // Reads the folder once more, to show that the replacement file is whole again.
    EXPECT_EQ(Restart().Record(1).stars, 3);
}

}  // namespace
