#include <algorithm>

#include "GameFixture.h"
#include "engine/core/Console.h"
#include "framework/StorageTestSupport.h"
#include "framework/log/XLog.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageFile.h"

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
        {28, 27, 28, false},  // an earlier level won again with the last unlocked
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

// The record as a file holds it, written past the tool's and the model's range checks.
void PutRecord(const std::filesystem::path& file, const std::string& values) {
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><XGameData>" + values + "</XGameData>";
    Corvel::XStorageFile::Write(
        file, Corvel::XStorageCodec::Encrypt(document, Corvel::DefaultStorageKey()));
}

// Winning the last level completes the game once: saved, reported, kept across a restart;
// a record written before completion was kept reads as not complete.
TEST_F(XModelGameTest, WinningTheLastLevelCompletesTheGameOnce) {
    PutRecord(dataDir / "data", "<LevelId>28</LevelId><IsOpenSound>true</IsOpenSound>");
    auto& model = Restart();
    EXPECT_FALSE(model.IsGameComplete());
    EXPECT_TRUE(model.IsLevelDone(27));
    EXPECT_FALSE(model.IsLevelDone(28));
    struct Win {
        int level;
        std::vector<std::string> reported;
    };
    for (const Win& w : {Win{27, {}}, Win{28, {"CompleteLevel LevelId=28"}}, Win{28, {}}}) {
        SCOPED_TRACE(w.level);
        analytics.clear();
        model.CurrentLevelID = w.level;
        model.CompleteLevel();
        EXPECT_EQ(model.IsGameComplete(), w.level == 28);
        EXPECT_EQ(analytics, w.reported);
        EXPECT_EQ(model.LastLevelID(), 28);
    }
    auto& again = Restart();
    EXPECT_TRUE(again.IsGameComplete()) << "the ending survives a restart";
    EXPECT_TRUE(again.IsLevelDone(28));
    EXPECT_FALSE(again.IsLevelDone(29));
    EXPECT_TRUE(again.IsOpenSound());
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
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir))
        if (entry.path().filename().string().starts_with("data.unreadable-"))
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    std::ifstream kept(copies[0]);
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "not base64 at all") << "...but a copy of what was there is kept";
}

TEST_F(XModelGameTest, TheFurthestLevelIsALevelWhateverTheFileSays) {
    struct Case {
        const char* values;
        int expected;
        bool warned;
    };
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);  // start-up tests may have closed it
    const Case cases[] = {
        {"<LevelId>2147483647</LevelId>", 28, true},
        {"<LevelId>29</LevelId>", 28, true},
        {"<LevelId>28</LevelId>", 28, false},
        {"<LevelId>1</LevelId>", 1, false},
        {"<LevelId>0</LevelId>", 1, true},
        {"<LevelId>-2147483648</LevelId>", 1, true},
        {"<IsOpenSound>true</IsOpenSound>", 1, false},  // no LevelId: the record's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        PutRecord(dataDir / "data", c.values);
        std::vector<std::string> warnings;
        engine::ScopedConsoleSink sink(
            [&](engine::LogLevel level, const std::string& text, const engine::Object*) {
                if (level == engine::LogLevel::Warning) warnings.push_back(text);
            });
        auto& model = Restart();
        EXPECT_EQ(model.LastLevelID(), c.expected);
        EXPECT_TRUE(model.IsLock(c.expected));
        EXPECT_FALSE(model.IsLock(c.expected + 1));
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_NE(warnings[0].find("The progress file data holds LevelId"), std::string::npos)
                << warnings[0];
        }
        // Playing on from there saves a level that is one.
        model.CurrentLevelID = model.LastLevelID();
        model.CompleteLevel();
        EXPECT_EQ(Restart().LastLevelID(), std::min(c.expected + 1, XModelGame::LevelCount));
    }
}

TEST_F(XModelGameTest, AFileThePlayerCannotReadIsKeptAndTheGamePlaysOnWithoutSaving) {
    PutRecord(dataDir / "data", "<LevelId>17</LevelId><IsOpenSound>true</IsOpenSound>");
    std::filesystem::permissions(dataDir / "data", std::filesystem::perms::none);
    std::filesystem::permissions(dataDir, std::filesystem::perms::all);
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
    std::vector<std::string> errors;
    engine::ScopedConsoleSink sink(
        [&](engine::LogLevel level, const std::string& text, const engine::Object*) {
            if (level == engine::LogLevel::Error) errors.push_back(text);
        });
    fwtest::AsOrdinaryUser([&] {
        auto& model = Model();
        EXPECT_EQ(model.LastLevelID(), 1);
        model.CurrentLevelID = 1;
        model.CompleteLevel();
        model.SetIsOpenSound(false);
        EXPECT_EQ(model.LastLevelID(), 2) << "the run goes on";
    });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("nothing is saved to it in this run"), std::string::npos) << errors[0];
    std::filesystem::permissions(dataDir / "data", std::filesystem::perms::owner_read);
    EXPECT_EQ(Restart().LastLevelID(), 17) << "the progress in the file is untouched";
}

TEST(XModelGameResources, ResourceIdCyclesThroughTenPictures) {
    for (auto [level, id] : {std::pair{1, 1}, {10, 10}, {11, 1}, {28, 8}, {21, 1}, {20, 10}})
        EXPECT_EQ(XModelGame::GetResourceID(level), id) << level;
}

}  // namespace
