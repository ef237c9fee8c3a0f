/*
 * Runs Preferences against real files in a fresh temporary folder and checks both what the store
 * answers and what is left on disk. A console sink in the fixture gathers error messages, so a
 * test can require silence or exactly one report. Persistence is checked by opening another store
 * on the same path, since a value read back from the store that set it could come from memory
 * alone. Failures are provoked by a fault hook, a blocked directory and damaged contents. The last
 * test leaves the fixture's file alone and drives the shared store through the process-wide data
 * directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/app/Preferences.h"
#include "engine/core/Console.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed when the statement ends and a store
// opened next sees the whole text.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
protected:
    tapfall_test::TempFolder temp{"prefs"};
    // Member order matters: temp must exist before dir, and dir before file. Likewise errors is
    // declared before sink, so the sink that appends to it is destroyed first.
    const fs::path dir = temp.Path(), file = dir / "preferences.json";
    std::vector<std::string> errors;
    ScopedConsoleSink sink{[this](LogLevel level, const std::string& m, const Object*) {
        if (level == LogLevel::Error) errors.push_back(m);
    }};
};

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    {
        // The inner scope destroys this store before the second one opens the file, as a restart
        // would.
        Preferences prefs(file);
        EXPECT_FALSE(fs::exists(file)) << "reading a store that was never written creates nothing";
        EXPECT_TRUE(prefs.SetString("language", "German"));
        // Key and value carry quotes, a newline and a two-byte UTF-8 character, so escaping has to
        // work in both directions.
        EXPECT_TRUE(prefs.SetString("quote \"and\" newline", "line 1\nline 2 \xc3\xa9"));
        EXPECT_TRUE(prefs.SetString("empty", ""));
        EXPECT_TRUE(prefs.SetString("gone", "soon"));
        EXPECT_TRUE(prefs.DeleteKey("gone"));
    }
    Preferences again(file);
    EXPECT_EQ(again.GetString("language"), "German");
    EXPECT_EQ(again.GetString("quote \"and\" newline"), "line 1\nline 2 \xc3\xa9");
    EXPECT_TRUE(again.HasKey("empty"));
    // A stored empty string must win over the fallback; only a missing key, as with "gone" below,
    // yields it.
    EXPECT_EQ(again.GetString("empty", "fallback"), "");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetString("gone", "fallback"), "fallback");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(temp.Entries(), std::vector<std::string>{"preferences.json"})
        << "no temporary file stays behind";
}

TEST_F(PreferencesTest, FailedWriteLeavesTheOldFile) {
    for (const char* step : {"open", "write", "sync", "rename"}) {
        SCOPED_TRACE(step);
        errors.clear();
        Preferences prefs(file);
        // Runs before the fault is installed, so the file holds French in every round, whatever
        // the round before left in memory.
        ASSERT_TRUE(prefs.SetString("language", "French"));
        const std::string before = ReadFile(file);
        // Compares text, not pointers, because a string_view is on the left. The hook makes just
        // the named step fail.
        prefs.SetWriteFault([step](std::string_view at) { return at == step; });

        EXPECT_FALSE(prefs.SetString("language", "German"));
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(temp.Entries(), std::vector<std::string>{"preferences.json"});
        EXPECT_EQ(prefs.GetString("language"), "German") << "the run goes on with the new value";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(step), std::string::npos) << errors[0];
        // A new store reads the disk and gets French, while prefs still answers German from
        // memory.
        EXPECT_EQ(Preferences(file).GetString("language"), "French");
    }
}

TEST_F(PreferencesTest, TheFileIsThePlayersOwnAndALinkToItStays) {
    fs::create_directories(dir / "synced");
    // A relative link target resolves from the link's own folder, so this leads to
    // synced/prefs.json. That file does not exist yet; the first write has to create it through
    // the link.
    fs::create_symlink("synced/prefs.json", file);
    // A write killed midway left its temporary file beside the file the link leads to.
    WriteFile(dir / "synced" / ".prefs.json.tmp-k1ll3d", "{\"language\": \"Ger");
    {
        Preferences prefs(file);
        EXPECT_TRUE(prefs.SetString("language", "Polish"));
    }
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Preferences(file).GetString("language"), "Polish");
    // The match is exact: any group or other permission bit fails the test.
    EXPECT_EQ(fs::status(dir / "synced" / "prefs.json").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(temp.Entries(), (std::vector<std::string>{"preferences.json", "synced"}));
    // Iteration order is unspecified, so this check relies on the count of one below it. Together
    // they show that the leftover temporary file was removed.
    EXPECT_EQ(fs::directory_iterator(dir / "synced")->path().filename(), "prefs.json");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "synced"), fs::directory_iterator()), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PreferencesTest, DirectoryThatCannotHoldFilesIsReported) {
    // A regular file where the directory should be: fails for root too.
    fs::path blocked = dir / "not-a-dir";
    WriteFile(blocked, "x");
    Preferences prefs(blocked / "preferences.json");
    EXPECT_FALSE(prefs.SetString("language", "German"));
    EXPECT_EQ(prefs.GetString("language"), "German");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not-a-dir"), std::string::npos) << errors[0];
}

TEST_F(PreferencesTest, DamagedFileIsReportedOnceAndKeptAside) {
    // Four kinds of damage: JSON cut off midway, an array at the top level, a number where a
    // string belongs, and bytes that are not JSON text.
    const char* damaged[] = {"{\"language\": \"Ger", "[\"language\", \"German\"]",
                             "{\"language\": 15}", "\xff\xfe"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Emptying the folder frees the name preferences.json.bad; otherwise later rounds would be
        // kept under a numbered name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        errors.clear();
        WriteFile(file, text);

        Preferences prefs(file);
        EXPECT_FALSE(prefs.HasKey("language"));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_EQ(ReadFile(dir / "preferences.json.bad"), text)
            << "the damaged file is kept as it was";

        EXPECT_TRUE(prefs.SetString("language", "Dutch"));
        EXPECT_EQ(Preferences(file).GetString("language"), "Dutch");
        // Still one: neither the write nor reopening the repaired file adds a report.
        EXPECT_EQ(errors.size(), 1u);
    }
    // A second damaged file does not overwrite the first one kept aside.
    WriteFile(file, "nonsense");
    // Constructing the store is enough to move the file aside; nothing is read from it here. The
    // .bad file from the loop's last round is still present, so this one becomes .bad.1.
    Preferences prefs(file);
    EXPECT_EQ(ReadFile(dir / "preferences.json.bad.1"), "nonsense");
    EXPECT_EQ(ReadFile(dir / "preferences.json.bad"), "\xff\xfe");
}

TEST_F(PreferencesTest, SharedStoreFollowsTheDataDirectory) {
    SetDataDirectory(dir / "one");
    Preferences::Shared().SetString("language", "Thai");
    SetDataDirectory(dir / "two");
    // The same Shared() call now answers for another file, so callers should ask for it again
    // after a directory change.
    EXPECT_EQ(Preferences::Shared().File(), dir / "two" / "preferences.json");
    EXPECT_FALSE(Preferences::Shared().HasKey("language"));
    SetDataDirectory(dir / "one");
    EXPECT_EQ(Preferences::Shared().GetString("language"), "Thai");
    // The data directory outlives the test, so it must not be left pointing into this test's
    // folder.
    SetDataDirectory({});
}

}  // namespace
