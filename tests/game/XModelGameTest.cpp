#include <algorithm>

#include "GameFixture.h"
#include "engine/app/Platform.h"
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

// Below, with the merge cases.
void SaveAsAnotherGame(const std::filesystem::path& dataDir, int level, bool sound);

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
    // Another game that never completed it saves meanwhile; this one's next save keeps it.
    SaveAsAnotherGame(dataDir, 28, true);
    model.SetIsOpenSound(false);
    model.SetIsOpenSound(true);
    auto& again = Restart();
    EXPECT_TRUE(again.IsGameComplete()) << "the ending survives a restart and another game";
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
    EXPECT_NE(errors[0].find("nothing is saved over it until it can be read again"),
              std::string::npos)
        << errors[0];
    std::filesystem::permissions(dataDir / "data", std::filesystem::perms::owner_read);
    EXPECT_EQ(Restart().LastLevelID(), 17) << "the progress in the file is untouched";
}

// What another game on the same data folder (a second process, another tab) leaves in
// the file, written the way it writes it.
void SaveAsAnotherGame(const std::filesystem::path& dataDir, int level, bool sound) {
    XGameData data;
    data.LevelId = level;
    data.IsOpenSound = sound;
    Corvel::XStorageFile::Write(dataDir / "data", Corvel::XStorageCodec::EncodeFile(
                                                      data, true, Corvel::DefaultStorageKey()));
}

XGameData Stored(const std::filesystem::path& dataDir) {
    return Corvel::XStorageCodec::DecodeFile<XGameData>(
        Corvel::XStorageFile::Read(dataDir / "data"), true, Corvel::DefaultStorageKey());
}

// This game starts from one record; another one saves while it runs; then this one saves.
// Neither lowers what the other reached, and the switch is whoever changed it last.
TEST_F(XModelGameTest, ASaveMergesWithWhatAnotherGameSavedMeanwhile) {
    enum class Then { ToggleSound, WinFurthest, WinEarlier };
    struct Case {
        const char* name;
        int startLevel;
        bool startSound;
        int otherLevel;
        bool otherSound;
        Then then;
        int storedLevel;  // after this game's save
        bool storedSound;
        bool raisedLine;  // the stored progress was further than this game's
    };
    const Case cases[] = {
        // The two reports: A wins level 1 while B, started before, toggles the sound.
        {"other won, this toggles", 1, true, 2, true, Then::ToggleSound, 2, false, true},
        {"other toggled, this wins", 1, true, 1, false, Then::WinFurthest, 2, false, false},
        {"other further, this wins", 1, true, 5, true, Then::WinFurthest, 5, true, true},
        {"other lowered, this toggles", 3, true, 1, true, Then::ToggleSound, 3, false, false},
        {"other lowered and toggled, this wins", 3, true, 1, false, Then::WinFurthest, 4, false,
         false},
        // A win below the furthest saves nothing: the other game's record stays as it is.
        {"other further, this wins again", 2, true, 6, false, Then::WinEarlier, 6, false, false},
    };
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveAsAnotherGame(dataDir, c.startLevel, c.startSound);
        auto& model = Restart();
        ASSERT_EQ(model.LastLevelID(), c.startLevel);
        SaveAsAnotherGame(dataDir, c.otherLevel, c.otherSound);
        std::vector<std::string> lines;
        engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& text,
                                           const engine::Object*) { lines.push_back(text); });
        analytics.clear();
        switch (c.then) {
            case Then::ToggleSound:
                model.SetIsOpenSound(!model.IsOpenSound());
                break;
            case Then::WinFurthest:
                model.CurrentLevelID = model.LastLevelID();
                model.CompleteLevel();
                EXPECT_EQ(analytics, std::vector<std::string>{"CompleteLevel LevelId=" +
                                                              std::to_string(c.startLevel)})
                    << "the level won is reported, not the one the merge reached";
                break;
            case Then::WinEarlier:
                model.CurrentLevelID = 1;
                model.CompleteLevel();
                break;
        }
        const XGameData stored = Stored(dataDir);
        EXPECT_EQ(stored.LevelId, c.storedLevel);
        EXPECT_EQ(stored.IsOpenSound, c.storedSound);
        if (c.then != Then::WinEarlier) {
            EXPECT_EQ(model.LastLevelID(), c.storedLevel) << "the model holds what was saved";
            EXPECT_EQ(model.IsOpenSound(), c.storedSound);
        }
        const size_t raised =
            std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("further than level") != std::string::npos;
            });
        EXPECT_EQ(raised, c.raisedLine ? 1u : 0u) << testing::PrintToString(lines);
        if (c.raisedLine) {
            const std::string expected = "The progress file data holds level " +
                                         std::to_string(c.otherLevel) +
                                         " unlocked, further than level ";
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(expected) != std::string::npos;
            })) << testing::PrintToString(lines);
        }
    }
}

// The browser's tabs hear of each other's saves and call engine::ReloadDataFiles: the
// model takes the other's progress in at once, and writes only to bring a file that is
// behind it up to what it reached.
TEST_F(XModelGameTest, ReloadingTakesInAnotherGamesProgressWithoutWriting) {
    auto& model = Model();
    model.SetIsOpenSound(false);
    SaveAsAnotherGame(dataDir, 4, true);
    const std::string written = Corvel::XStorageFile::Read(dataDir / "data");
    engine::ReloadDataFiles();
    EXPECT_EQ(model.LastLevelID(), 4);
    EXPECT_TRUE(model.IsOpenSound()) << "the other game's switch is the later choice";
    EXPECT_FALSE(model.IsLock(5));
    EXPECT_EQ(Corvel::XStorageFile::Read(dataDir / "data"), written)
        << "a file up to date is not written";
    EXPECT_FALSE(model.ReloadFromStorage()) << "nothing new the second time";

    SaveAsAnotherGame(dataDir, 2, false);  // an older game, further behind
    EXPECT_TRUE(model.ReloadFromStorage());
    EXPECT_EQ(model.LastLevelID(), 4) << "progress never goes back";
    EXPECT_FALSE(model.IsOpenSound());
    EXPECT_EQ(Stored(dataDir).LevelId, 4) << "the file is brought up to this game's level";
    EXPECT_FALSE(Stored(dataDir).IsOpenSound);

    std::filesystem::remove(dataDir / "data");
    EXPECT_FALSE(model.ReloadFromStorage()) << "a file gone is no progress lost";
    EXPECT_EQ(model.LastLevelID(), 4);
}

TEST(XModelGameResources, ResourceIdCyclesThroughTenPictures) {
    for (auto [level, id] : {std::pair{1, 1}, {10, 10}, {11, 1}, {28, 8}, {21, 1}, {20, 10}})
        EXPECT_EQ(XModelGame::GetResourceID(level), id) << level;
}

}  // namespace
