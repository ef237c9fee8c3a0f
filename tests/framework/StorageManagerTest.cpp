/*
 * Drives XStorageManager through Write, Read, Update and SetEncryptKey on real files, then checks
 * three things: the value returned, the error lines captured by the console, and the bytes on
 * disk, which are read through XStorageFile and XStorageCodec without the manager. Failures are
 * expected as a log line and an empty or false result, not as an exception. The rule behind many
 * of the tests is that stored progress is not lost: an unreadable file is copied aside before a
 * save replaces it, and where no copy can be made, nothing is written.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "FrameworkFixture.h"
#include "ProgressRecord.h"
#include "StorageTestSupport.h"
#include "engine/app/Platform.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageFile.h"
#include "framework/storage/XStorageManager.h"
#include "tests/fixtures/TempFolder.h"

namespace fs = std::filesystem;
using Corvel::XStorageCodec;
using Corvel::XStorageManager;

using fwtest::XGameData;

namespace {

// The key this build writes with; the checked-in fixtures were made with the default one.
const std::string kKey = Corvel::DefaultStorageKey();
// Exactly 32 ASCII characters. The key test builds its wrong keys by cutting one off or adding
// one, so the length matters.
const std::string kOtherKey = "abcdefghijklmnopqrstuvwxyz012345";

// A record with one free text field, which lets a test hand the codec a string that XML cannot
// represent.
struct XNoteData : Corvel::XStorageData {
    std::string Note;
    static constexpr auto StorageFields() {
        return std::tuple{Corvel::XStorageField{"Note", &XNoteData::Note}};
    }
};

// The base fixture is constructed first, so its facade is ready when the manager is registered in
// the initialiser list. The facade hands out the manager and the fixture keeps just a reference to
// it.
class StorageManagerTest : public fwtest::FrameworkTest {
protected:
    StorageManagerTest() : storage(*facade->RegisterManager<XStorageManager>()) {
        storage.SetDataDirectory(dir.Path());
    }

    // Sets the two values the tests compare; anything else in the record keeps its default.
    static XGameData Record(int32_t level, bool sound) {
        XGameData data;
        data.LevelId = level;
        data.IsOpenSound = sound;
        return data;
    }
    std::string FileText() const { return Corvel::XStorageFile::Read(dir / "data"); }
    // Plants raw text without the manager, so nothing is encrypted or logged and damaged content
    // can be set up exactly.
    void Put(const std::string& text) const { Corvel::XStorageFile::Write(dir / "data", text); }
    // Every captured message, each one an error.
    std::vector<std::string> Errors() const {
        // A line of another level fails the test but is still returned, so the size of the result
        // counts everything logged since the last Clear.
        for (const auto& line : console.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Error);
        return console.Messages();
    }

    tapfall_test::TempFolder dir{"storage"};
    XStorageManager& storage;
};

TEST_F(StorageManagerTest, WritesTheGamesFileAndReadsItBack) {
    EXPECT_EQ(storage.EncryptKey(), kKey);
    storage.Write(Record(3, true), "data", true);
    // Byte for byte what the openssl tool makes of the document.
    EXPECT_EQ(FileText(), Corvel::XStorageFile::Read(std::string(TAPFALL_TEST_FIXTURES) +
                                                     "/storage/level3-sound-on.data"));
    // Both values differ from the first save, so a read that gave back older content or defaults
    // for the level would show.
    storage.Write(Record(9, false), "data", true);
    const std::optional<XGameData> back = storage.Read<XGameData>("data", true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LevelId, 9);
    EXPECT_FALSE(back->IsOpenSound);

    storage.Write(Record(5, true), "plain", false);
    // Unencrypted, the file is the serialised XML itself, with nothing added around it.
    EXPECT_EQ(Corvel::XStorageFile::Read(dir / "plain"),
              XStorageCodec::SerializeObject(Record(5, true)));
    EXPECT_EQ(storage.Read<XGameData>("plain", false)->LevelId, 5);
    EXPECT_EQ(console.Lines().size(), 0u);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"data", "plain"}));
}

TEST_F(StorageManagerTest, AMissingFileIsNoRecordAndNoLogLine) {
    EXPECT_FALSE(storage.Read<XGameData>("data", true));
    EXPECT_FALSE(storage.Read<XGameData>("data", false));
    EXPECT_EQ(console.Lines().size(), 0u);
}

TEST_F(StorageManagerTest, BadFilesAreLoggedAndGiveNoRecord) {
    // A valid encrypted file, from which rows below derive damaged or misread variants.
    const std::string good = XStorageCodec::EncodeFile(Record(3, true), true, kKey);
    struct Case {
        std::string file;
        bool encrypted;
        const char* because;
    };
    // The rows fail at different stages of decoding. Cutting at 40 Base64 characters leaves 30
    // bytes, which is no multiple of 16. The valid file read as unencrypted is Base64 where XML is
    // expected. Element names are case-sensitive, so levelid does not fill LevelId. The last row
    // is one byte over the limit and must be refused for its size, although its letters are valid
    // Base64.
    const Case cases[] = {
        {"", true, "the file is empty"},
        {good.substr(0, 40), true, "not a whole number of 16-byte"},
        {XStorageCodec::EncodeFile(Record(3, true), true, kOtherKey), true, "another key"},
        {good, false, "the text is not XML"},
        {XStorageCodec::SerializeObject(Record(3, true)), true, "the text is not Base64"},
        {XStorageCodec::Encrypt("<XStorageData/>", kKey), true, "not <XGameData>"},
        {XStorageCodec::Encrypt("<XGameData><levelid>7</levelid></XGameData>", kKey), true,
         "holds none of its values"},
        {std::string(Corvel::XStorageFile::kStoredFile.maxBytes + 1, 'A'), true,
         "more than the 64 KiB a save file may be"},
    };
    for (const Case& c : cases) {
        Put(c.file);
        // Cleared for each row, so exactly one error must come from this read alone.
        console.Clear();
        EXPECT_FALSE(storage.Read<XGameData>("data", c.encrypted)) << c.because;
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.because;
        EXPECT_TRUE(errors[0].starts_with("Read fileName : data error. Because ")) << errors[0];
        EXPECT_NE(errors[0].find(c.because), std::string::npos) << errors[0];
    }
}

TEST_F(StorageManagerTest, OnlyA32CharacterAsciiKeyIsAccepted) {
    storage.Write(Record(4, true), "data", true);
    // The first two are 31 and 33 characters long. The third replaces one letter with a two-byte
    // UTF-8 character: still 32 characters, but 33 bytes and not ASCII.
    const std::string rejected[] = {kOtherKey.substr(1), kOtherKey + "6",
                                    "\xC3\xA9" + kOtherKey.substr(1), ""};
    for (const std::string& key : rejected) {
        console.Clear();
        storage.SetEncryptKey(key);
        // A rejected key must leave the one in use unchanged.
        EXPECT_EQ(storage.EncryptKey(), kKey);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("rejected"), std::string::npos) << errors[0];
        // Searching for an empty string matches at position 0, so the check would fail for an
        // empty key whatever was logged. For the others, the first 8 characters are enough to
        // catch a partly logged key.
        if (!key.empty()) {
            EXPECT_EQ(errors[0].find(key.substr(0, 8)), std::string::npos) << "the key was logged";
        }
    }
    // The record written before the rejected keys still decrypts, so the key really in use did not
    // change, not just the one reported.
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 4);

    console.Clear();
    storage.SetEncryptKey(kOtherKey);
    EXPECT_EQ(storage.EncryptKey(), kOtherKey);
    EXPECT_FALSE(storage.Read<XGameData>("data", true))
        << "a file needs the key it was written with";
    storage.Write(Record(6, false), "data", true);
    // Decoded directly with the new key, which shows that Write used it, independently of what the
    // manager's own Read does.
    EXPECT_EQ(XStorageCodec::DecodeFile<XGameData>(FileText(), true, kOtherKey).LevelId, 6);
    for (const std::string& message : Errors())
        EXPECT_EQ(message.find(kOtherKey.substr(0, 8)), std::string::npos) << "the key was logged";
}

TEST_F(StorageManagerTest, AFailedWriteIsLoggedAndKeepsTheOldFile) {
    storage.Write(Record(7, true), "data", true);
    const std::string old = FileText();
    {
        // The encrypted record is longer than 16 bytes, so the system stops this write midway. The
        // limit ends with the block, before the second failure is provoked.
        fwtest::FileSizeLimit limit(16);
        storage.Write(Record(8, false), "data", true);
    }
    XNoteData unwritable;
    // The literal is split because a \x escape takes every hex digit that follows, and f, e, e and
    // d are all hex digits. The form feed is a control character that XML 1.0 does not allow.
    unwritable.Note =
        "form\x0C"
        "feed";
    // Aimed at the same file, so if the refused record got as far as writing, the comparison with
    // `old` below would fail.
    storage.Write(unwritable, "data", false);

    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Write data error, Because XStorageError: cannot write "))
        << errors[0];
    EXPECT_TRUE(errors[0].ends_with("!")) << errors[0];
    EXPECT_NE(errors[1].find("XML cannot carry"), std::string::npos) << errors[1];
    EXPECT_EQ(FileText(), old);
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 7);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

// A record without a value the game always writes reads with its default, as ever; the
// stored file is copied aside before a save can write that default over it.
TEST_F(StorageManagerTest, ARecordLackingAValueIsCopiedAsideBeforeItIsSavedOver) {
    const std::string full = XStorageCodec::SerializeObject(Record(9, true));
    const std::string level = "<LevelId>9</LevelId>";
    // Guards the erase below, which would throw if the element were not found.
    ASSERT_NE(full.find(level), std::string::npos) << full;
    // Removing one element leaves a well-formed record that decrypts and parses; just the level is
    // absent.
    const std::string stored =
        XStorageCodec::Encrypt(std::string(full).erase(full.find(level), level.size()), kKey);
    Put(stored);
    // Read twice: both reads must give a record, while the copy is made and logged for the first
    // one alone.
    for (int i = 0; i < 2; ++i) {
        const std::optional<XGameData> read = storage.Read<XGameData>("data", true);
        ASSERT_TRUE(read);
        // The removed element held 9, so 1 can come from nowhere but the default.
        EXPECT_EQ(read->LevelId, 1) << "the default, as before";
        EXPECT_TRUE(read->IsOpenSound);
    }
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << "said once";
    EXPECT_TRUE(
        errors[0].starts_with("Read fileName : data: the record has no LevelId, which is "
                              "read as its default. A copy of " +
                              (dir / "data").string() + " is kept as data.unreadable-"))
        << errors[0];
    // From here the data file holds the default level, and the copy is the one place where the
    // original bytes remain.
    storage.Write(Record(1, false), "data", true);
    std::vector<std::string> entries = dir.Entries();
    // The listing has "data" first and the copy second, which is why entries[1] is compared below.
    ASSERT_EQ(entries.size(), 2u) << testing::PrintToString(entries);
    EXPECT_EQ(Corvel::XStorageFile::Read(dir / entries[1]), stored)
        << "the copy is the stored file";
}

TEST_F(StorageManagerTest, EveryUnreadableVersionIsCopiedAsideAndSaidInOneLine) {
    // None of these is valid Base64, and each differs from the others, so each must get a copy of
    // its own.
    const std::string versions[] = {"damaged once!", "damaged again!", "and a third time!"};
    std::vector<std::string> copies;
    for (const std::string& bad : versions) {
        Put(bad);
        console.Clear();
        EXPECT_FALSE(storage.Read<XGameData>("data", true));
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(
            errors[0].starts_with("Read fileName : data error. Because the text is not "
                                  "Base64"))
            << errors[0];
        const std::string kept =
            "A copy of " + (dir / "data").string() + " is kept as data.unreadable-";
        ASSERT_NE(errors[0].find(kept), std::string::npos) << errors[0];
        // The copy's name is taken from the log line itself: everything from "data.unreadable-" to
        // the end. This needs the sentence about the copy to close the message.
        copies.push_back(errors[0].substr(errors[0].find("data.unreadable-")));
        copies.back().pop_back();                      // the closing full stop
        storage.Write(Record(2, true), "data", true);  // the game saves over it
    }
    // Checked after all the rounds, so neither a later save nor a later copy may have replaced an
    // earlier one.
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(Corvel::XStorageFile::Read(dir / copies[i]), versions[i]) << copies[i];
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 2);
}

TEST_F(StorageManagerTest, AFileThatCannotBeCopiedIsNeverWrittenOver) {
    const std::string saved = XStorageCodec::EncodeFile(Record(9, true), true, kKey);
    struct Case {
        std::string fileName;
        std::function<void(const fs::path&)> make;
        const char* because;
    };
    // Two ways in which a file can be neither read nor copied. `make` sets up each one under its
    // own name, and `because` is the reason the log line must carry.
    const Case cases[] = {
        {"locked",
         [&](const fs::path& file) {
             Corvel::XStorageFile::Write(file, saved);
             // Taken away after writing, so the saved progress is in the file but out of reach.
             fs::permissions(file, fs::perms::none);
         },
         "it cannot be read (Permission denied)"},
        {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); },
         "it is a folder, not a regular file"},
    };
    // The folder lets anybody write: only the manager's own care keeps the files.
    fs::permissions(dir.Path(), fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const fs::path file = dir / c.fileName;
        c.make(file);
        console.Clear();
        // As root the locked file would be readable, so the calls run with an ordinary user's
        // rights. The read reports the problem, and the two saves after it must be refused without
        // another line.
        fwtest::AsOrdinaryUser([&] {
            EXPECT_FALSE(storage.Read<XGameData>(c.fileName, true));
            storage.Write(Record(1, true), c.fileName, true);
            storage.Write(Record(2, false), c.fileName, true);
        });
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << "said once, not at every save";
        EXPECT_TRUE(errors[0].starts_with("Read fileName : " + c.fileName + " error. Because "))
            << errors[0];
        EXPECT_NE(errors[0].find(c.because), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(file.string() + " cannot be copied aside either"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("nothing is saved over it until it can be read again"),
                  std::string::npos)
            << errors[0];
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
    // A file written in its place would hardly have mode 0, so the unchanged mode is a first sign
    // that the file was left alone. The content is compared next.
    EXPECT_EQ(fs::status(dir / "locked").permissions(), fs::perms::none);
    fs::permissions(dir / "locked", fs::perms::owner_read);
    EXPECT_EQ(Corvel::XStorageFile::Read(dir / "locked"), saved)
        << "the progress in the file is still there";
    // Once it reads again (the failure was the moment's), the next save is made.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_write);
    console.Clear();
    // No Read comes before this save, so Write itself has to find that the file is readable again.
    // An earlier refusal must not stick to the name.
    storage.Write(Record(4, true), "locked", true);
    // The text after << is evaluated when the expectation fails, and then the list has a first
    // element.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    EXPECT_EQ(storage.Read<XGameData>("locked", true)->LevelId, 4);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "locked"}));
}

// Update hands the merge what the file holds now, and writes what the merge returns.
TEST_F(StorageManagerTest, UpdateMergesWithWhatTheFileHoldsNow) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::optional<int32_t> seen;  // the stored level the merge is given
        bool written;
        const char* logged;  // nullptr: nothing
    };
    // Level 6 is handed to the merge and 7 is stored. Without a file, or with a damaged one, the
    // merge gets no record and stores 1, the damaged file being copied aside first. For the folder
    // the merge must not run at all, and Update returns false.
    const Case cases[] = {
        {"no file", [](const fs::path&) {}, std::nullopt, true, nullptr},
        {"a record",
         [](const fs::path& file) {
             Corvel::XStorageFile::Write(file,
                                         XStorageCodec::EncodeFile(Record(6, true), true, kKey));
         },
         6, true, nullptr},
        {"damaged", [](const fs::path& file) { Corvel::XStorageFile::Write(file, "damaged"); },
         std::nullopt, true, "A copy of "},
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }, std::nullopt,
         false, "cannot be copied aside either"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index in the array makes the file name, so the rows do not share a file. This
        // needs `c` to be a reference to the element, not a copy.
        const std::string fileName = std::string("file-") + std::to_string(&c - cases);
        c.make(dir / fileName);
        console.Clear();
        // A list rather than one value, so the number of merge calls is checked too: one when the
        // update is written, none when it is refused.
        std::vector<std::optional<int32_t>> seen;
        const bool written =
            storage.Update<XGameData>(fileName, true, [&](const std::optional<XGameData>& stored) {
                seen.push_back(stored ? std::optional(stored->LevelId) : std::nullopt);
                return Record(stored ? stored->LevelId + 1 : 1, false);
            });
        EXPECT_EQ(written, c.written);
        const auto errors = Errors();
        if (c.written) {
            EXPECT_EQ(seen, std::vector<std::optional<int32_t>>{c.seen});
            // Gives 7 for the stored level 6, and 1 where nothing was stored.
            EXPECT_EQ(storage.Read<XGameData>(fileName, true)->LevelId, c.seen.value_or(0) + 1);
        } else {
            EXPECT_TRUE(seen.empty()) << "nothing to merge into what may not be written";
        }
        ASSERT_EQ(errors.size(), c.logged ? 1u : 0u) << testing::PrintToString(errors);
        if (c.logged) {
            EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        }
    }
}

// Processes that save into one folder at once never lose each other's saves: each one's
// read and write are one step for the others. Every save here adds one to what is stored.
TEST_F(StorageManagerTest, SavesOfSeveralProcessesAtOnceAreNeverLost) {
    constexpr int kProcesses = 6, kSaves = 40;
    // The record must exist before the children start, since their merge dereferences `stored`
    // without a test.
    storage.Write(Record(0, true), "data", true);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kSaves; ++i) {
                // The call stands left of &&, so every round still saves after an earlier failure,
                // and `ok` remembers that failure.
                ok = storage.Update<XGameData>("data", true,
                                               [](const std::optional<XGameData>& stored) {
                                                   return Record(stored->LevelId + 1, true);
                                               }) &&
                     ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The exit status is how a child reports back, as its memory, captured log lines included,
        // is separate from the parent's. A child killed by a signal fails WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::optional<XGameData> stored = storage.Read<XGameData>("data", true);
    ASSERT_TRUE(stored);
    // 6 processes with 40 saves each must give 240. Two processes reading the same level before
    // writing would lose a step and end lower.
    EXPECT_EQ(stored->LevelId, kProcesses * kSaves);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StorageManagerTest, StartingRemovesWhatKilledWritesLeftAndSavesFollowALink) {
    fs::create_directories(dir / "cloud");
    // The target is relative to the link's own folder, so it means cloud/progress inside the
    // scratch folder.
    fs::create_symlink("cloud/progress", dir / "data");
    // The same leftover name is planted beside the link and beside its target. The file really
    // written lives in cloud, so only the second one belongs to it and must go.
    Corvel::XStorageFile::Write(dir / ".progress.tmp-Kil1ed", "half a file");
    Corvel::XStorageFile::Write(dir / "cloud" / ".progress.tmp-Kil1ed", "half a file");
    EXPECT_FALSE(storage.Read<XGameData>("data", true)) << "the link leads nowhere yet";
    storage.Write(Record(5, true), "data", true);
    // The save must replace the file the link points to; replacing the link itself would leave
    // cloud without the progress.
    EXPECT_TRUE(fs::is_symlink(dir / "data"));
    EXPECT_EQ(storage.Read<XGameData>("data", true)->LevelId, 5);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{".progress.tmp-Kil1ed", "cloud", "data"}))
        << "only the temporary files of the file written are its own";
    EXPECT_TRUE(fs::is_empty(dir / "cloud") == false);
    // With the leftover gone, progress is the one entry in cloud, so the iterator's first entry
    // can be compared by name.
    EXPECT_EQ(fs::directory_iterator(dir / "cloud")->path().filename(), "progress");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StorageManagerTest, WithoutADirectoryOfItsOwnFilesGoToTheApplicationDataDirectory) {
    engine::SetDataDirectory(dir.Path());
    // An empty path takes back the directory set by the fixture, which makes the manager fall back
    // to the engine's data directory.
    storage.SetDataDirectory({});
    storage.Write(Record(4, false), "data", true);
    // The result is held so that the engine's global directory can be reset before any assertion.
    // A failing ASSERT returns at once and would otherwise leave the setting to later tests.
    auto read = storage.Read<XGameData>("data", true);
    engine::SetDataDirectory({});
    EXPECT_TRUE(std::filesystem::exists(dir / "data"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->LevelId, 4);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
