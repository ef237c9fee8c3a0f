#include "GameFixture.h"

namespace {

using gametest::GameFixture;
using XModelGameTest = GameFixture;

TEST_F(XModelGameTest, FirstStartUnlocksLevelOneAndWritesNothing) {
    auto& model = Model();
    EXPECT_EQ(model.LastLevelID(), 1);
    EXPECT_TRUE(model.IsOpenSound());
    EXPECT_TRUE(model.IsLock(1));
    EXPECT_FALSE(model.IsLock(2));
    EXPECT_EQ(model.CurrentLevelID, 0);
    EXPECT_FALSE(DataFileExists());
}

TEST_F(XModelGameTest, WinningTheFurthestLevelUnlocksSavesAndReports) {
    auto& model = Model();
    model.CurrentLevelID = 1;
    model.CompleteLevel();
    EXPECT_EQ(model.LastLevelID(), 2);
    EXPECT_TRUE(DataFileExists());
    EXPECT_EQ(analytics, (std::vector<std::string>{"CompleteLevel LevelId=1"}));
    EXPECT_EQ(Restart().LastLevelID(), 2) << "the unlock survives a restart";
}

TEST_F(XModelGameTest, CompleteLevelRules) {
    struct Case {
        int last, current, expectedLast;
        bool reported;
    };
    const Case cases[] = {
        {3, 1, 3, false},     // an earlier level won again
        {27, 27, 28, true},   // unlocks the last level
        {28, 28, 28, false},  // nothing beyond the last
    };
    for (const Case& c : cases) {
        auto& model = Model();
        // Reach the starting state through the real unlock path.
        for (int level = model.LastLevelID(); level < c.last; ++level) {
            model.CurrentLevelID = level;
            model.CompleteLevel();
        }
        ASSERT_EQ(model.LastLevelID(), c.last);
        analytics.clear();
        model.CurrentLevelID = c.current;
        model.CompleteLevel();
        EXPECT_EQ(model.LastLevelID(), c.expectedLast) << c.last << "/" << c.current;
        EXPECT_EQ(analytics.size(), c.reported ? 1u : 0u) << c.last << "/" << c.current;
    }
}

TEST_F(XModelGameTest, SoundSwitchIsSavedAtOnce) {
    Model().SetIsOpenSound(false);
    EXPECT_TRUE(DataFileExists());
    EXPECT_FALSE(Restart().IsOpenSound());
}

TEST_F(XModelGameTest, UnreadableFileGivesTheDefaultRecordAndStaysUntilTheNextSave) {
    {
        std::ofstream bad(dataDir / "data");
        bad << "not base64 at all";
    }
    auto& model = Model();
    EXPECT_EQ(model.LastLevelID(), 1);
    EXPECT_TRUE(model.IsOpenSound());
    EXPECT_TRUE(DataFileExists());
    model.SetIsOpenSound(false);  // the save replaces the bad file...
    std::ifstream kept(dataDir / "data.unreadable");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "not base64 at all") << "...but a copy of what was there is kept";
}

TEST(XModelGameResources, ResourceIdCyclesThroughTenPictures) {
    for (auto [level, id] : {std::pair{1, 1}, {10, 10}, {11, 1}, {28, 8}, {21, 1}, {20, 10}})
        EXPECT_EQ(XModelGame::GetResourceID(level), id) << level;
}

}  // namespace
