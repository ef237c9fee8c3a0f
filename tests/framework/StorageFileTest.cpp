/*
 * Checks XStorageFile against real files: whole-file writes and reads, copies of unreadable files,
 * removal of leftover temporary files and existence checks. Each test works in a scratch folder of
 * its own and provokes real failures, such as a size limit, a folder in the file's place, looping
 * links or missing permissions. Failures are expected as XStorageError with a message naming the
 * path or the reason. Several tests end by comparing the folder's whole listing, so a stray
 * temporary file fails them even when the content is right.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "StorageTestSupport.h"
#include "framework/storage/XStorageCodec.h"
#include "framework/storage/XStorageFile.h"
#include "tests/fixtures/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The second text is shorter than the first (6 characters after 21), so a write that did not
// replace the whole content would leave a tail behind.
TEST(StorageFileTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
    tapfall_test::TempFolder dir{"storage"};
    const fs::path file = dir / "data";
    Corvel::XStorageFile::Write(file, "first, longer content");
    EXPECT_EQ(Corvel::XStorageFile::Read(file), "first, longer content");
    // Set explicitly between the two writes, so the mode expected below does not depend on the
    // umask of the test run.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Corvel::XStorageFile::Write(file, "second");
    EXPECT_EQ(Corvel::XStorageFile::Read(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // A single entry shows that neither write left a temporary file beside the target.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

TEST(StorageFileTest, AFailedWriteKeepsTheOldFile) {
    tapfall_test::TempFolder dir{"storage"};
    const fs::path file = dir / "data";
    const std::string old = "the progress saved before";
    Corvel::XStorageFile::Write(file, old);
    std::string message;
    {
        // 100 bytes against a limit of 8, so the write fails partway. The inner block lifts the
        // limit before the expectations run, and `message` stays empty if nothing was thrown,
        // which fails both searches.
        fwtest::FileSizeLimit limit(8);
        try {
            Corvel::XStorageFile::Write(file, std::string(100, 'n'));
        } catch (const Corvel::XStorageError& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("cannot write " + file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("the previous file is unchanged"), std::string::npos) << message;
    EXPECT_EQ(Corvel::XStorageFile::Read(file), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

TEST(StorageFileTest, FailuresNameThePathAndTheReason) {
    tapfall_test::TempFolder dir{"storage"};
    fs::create_directories(dir / "data" / "inside");  // a folder where the file belongs
    struct Case {
        fs::path path;
        const char* expected;
    };
    const Case cases[] = {
        {dir / "data", "cannot replace"},
        {dir.Path() / "missing" / "data", "cannot create a file in"},
    };
    for (const Case& c : cases) {
        try {
            Corvel::XStorageFile::Write(c.path, "x");
            ADD_FAILURE() << c.path << " was written";
        } catch (const Corvel::XStorageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // The listing shows that the refused writes left no temporary file and did not create the
    // missing parent folder.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
    for (const char* name : {"absent", "data"}) {
        EXPECT_THROW(Corvel::XStorageFile::Read(dir / name), Corvel::XStorageError) << name;
    }
}

TEST(StorageFileTest, EveryUnreadableVersionGetsItsOwnCopyAndOnlyTheNewestAreKept) {
    tapfall_test::TempFolder dir{"storage"};
    const fs::path file = dir / "data";
    // Both names share the prefix of the kept copies but carry no timestamp, so pruning must
    // neither count nor remove them.
    Corvel::XStorageFile::Write(dir / "data.unreadable", "a copy an older build made");
    Corvel::XStorageFile::Write(dir / "data.unreadable-by-hand", "not one of ours");
    // Three more than are kept, so exactly copies 0, 1 and 2 must be gone at the end.
    const size_t incidents = Corvel::XStorageFile::kKeptCopies + 3;
    std::vector<fs::path> copies;
    for (size_t i = 0; i < incidents; ++i) {
        Corvel::XStorageFile::Write(file, "version " + std::to_string(i));
        copies.push_back(Corvel::XStorageFile::KeepCopy(file).path);
        EXPECT_EQ(copies.back().parent_path(), dir.Path());
        // The "20" is the start of the year in the timestamp that follows the prefix.
        EXPECT_TRUE(copies.back().filename().string().starts_with("data.unreadable-20"))
            << copies.back();
        EXPECT_EQ(Corvel::XStorageFile::Read(copies.back()), "version " + std::to_string(i));
    }
    // Several incidents in one second get numbered names; the oldest go first all the same.
    for (size_t i = 0; i < incidents; ++i)
        EXPECT_EQ(fs::exists(copies[i]), i >= incidents - Corvel::XStorageFile::kKeptCopies)
            << copies[i];
    // The 3 here stands for data, data.unreadable and data.unreadable-by-hand, not for the three
    // surplus incidents.
    EXPECT_EQ(dir.Entries().size(), Corvel::XStorageFile::kKeptCopies + 3);
    EXPECT_EQ(Corvel::XStorageFile::Read(dir / "data.unreadable"), "a copy an older build made");
    EXPECT_TRUE(fs::exists(dir / "data.unreadable-by-hand"));

    // With no file to copy, KeepCopy must throw rather than return a path to nothing.
    fs::remove(file);
    EXPECT_THROW(Corvel::XStorageFile::KeepCopy(file), Corvel::XStorageError);
}

// A damaged file met at every start is kept once; each different damage gets its own
// copy, whatever its size (a copy is made in pieces, not read whole).
TEST(StorageFileTest, OneCopyIsKeptPerDistinctDamagedContent) {
    tapfall_test::TempFolder dir{"storage"};
    const fs::path file = dir / "data";
    // More than three times what Read accepts, so a copy that went through Read would fail. The
    // extra 7 bytes keep the size off an exact multiple of the limit.
    const std::string large(Corvel::XStorageFile::kStoredFile.maxBytes * 3 + 7, 'L');
    struct Case {
        std::string content;
        bool isNew;
    };
    // Rows run in order against the copies kept so far. The fifth repeats the first after a
    // different damage, so the comparison must cover older copies, not just the newest. Four rows
    // are new, which needs kKeptCopies to be at least four, or pruning would spoil the counts
    // below.
    const Case cases[] = {
        {"damaged", true},  {"damaged", false}, {"damaged", false},
        {"damaged!", true}, {"damaged", false},  // an older damage is still kept
        {large, true},      {large, false},     {large + "x", true},
    };
    std::vector<fs::path> copies;
    for (const Case& c : cases) {
        Corvel::XStorageFile::Write(file, c.content);
        const Corvel::XStorageFile::KeptCopy copy = Corvel::XStorageFile::KeepCopy(file);
        EXPECT_EQ(copy.isNew, c.isNew) << c.content.substr(0, 10) << " " << copy.path;
        EXPECT_TRUE(copy.path.filename().string().starts_with("data.unreadable-20")) << copy.path;
        // With an error code, file_size reports a missing copy as a value that cannot match,
        // instead of throwing out of the loop.
        std::error_code error;
        EXPECT_EQ(fs::file_size(copy.path, error), c.content.size()) << copy.path;
        if (copy.isNew) copies.push_back(copy.path);
    }
    EXPECT_EQ(dir.Entries().size(), copies.size() + 1);
    EXPECT_EQ(Corvel::XStorageFile::Read(copies[0]), "damaged");
    // Indexes follow the new rows: 0 is "damaged", 1 is "damaged!", 2 is the first large content.
    EXPECT_THROW(Corvel::XStorageFile::Read(copies[2]), Corvel::XStorageError)
        << "a copy too large to be a record is still a copy, not a record";
}

// A copy killed midway leaves its temporary file; the next start removes it, unless a
// live write still holds it.
TEST(StorageFileTest, StartingRemovesWhatKilledCopiesAndWritesLeft) {
    tapfall_test::TempFolder dir{"storage"};
    const fs::path file = dir / "data";
    Corvel::XStorageFile::Write(file, "the progress");
    // These names have a leading dot, the file's own name and exactly six characters after
    // ".tmp-"; the first kept name below has eight there.
    const char* killed[] = {
        ".data.tmp-Kil1ed",                                              // a write of the file
        ".data.unreadable-20261225-101010.tmp-Ab12Cd",                   // a copy, older names
        ".data.unreadable-20261225-101010-3.tmp-Ab12Cd",                 //
        ".data.unreadable-20261225-101010.0123456789abcdef.tmp-x1Y2z3",  // a copy
    };
    const char* kept[] = {
        ".data.unreadable-20261225-101010.tmp-toolong1",  // not a temporary name
        ".other.unreadable-20261225-101010.tmp-Ab12Cd",   // another file's
        "data.unreadable-20261225-101010",                // a finished copy
    };
    for (const char* name : kept) Corvel::XStorageFile::Write(dir / name, "not ours");
    for (const char* name : killed) Corvel::XStorageFile::Write(dir / name, "half a copy");
    // A copy being written right now by another start: its writer holds the lock.
    const fs::path live = dir / ".data.unreadable-20261225-101011.tmp-L1veAb";
    Corvel::XStorageFile::Write(live, "being written");
    // An flock lock belongs to the open file description, so it also conflicts with a second open
    // in this same process. RemoveLeftovers must try the lock without waiting, or it would hang
    // here.
    const int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    // The count covers the four killed names and not the live one. The descriptor is closed after
    // this call, since closing it releases the lock.
    EXPECT_EQ(Corvel::XStorageFile::RemoveLeftovers(file), std::size(killed));
    ::close(liveFd);
    std::vector<std::string> expected = {"data", live.filename().string()};
    for (const char* name : kept) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
}

TEST(StorageFileTest, ExistsFailsWhenTheSystemCannotTell) {
    tapfall_test::TempFolder dir{"storage"};
    fs::create_directories(dir / "locked");
    Corvel::XStorageFile::Write(dir / "locked" / "data", "x");
    // Done after the file inside is written, because the folder can no longer be entered by an
    // ordinary user afterwards.
    fs::permissions(dir / "locked", fs::perms::none);
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    fs::create_symlink("nowhere", dir / "dangling");
    struct Case {
        fs::path path;
        const char* expected;  // nullptr: there is nothing there
    };
    // A missing parent and a dangling link count as plain absence. The other rows cannot be
    // answered, so Exists must throw rather than say false, which a caller could take for "no file
    // yet". The 300-character name exceeds the usual limit of 255.
    const Case cases[] = {
        {dir / "absent", nullptr},
        {dir / "dangling", nullptr},
        {dir / "absent" / "data", nullptr},
        {dir / "loop1", "Too many levels of symbolic links"},
        {dir / std::string(300, 'n'), "File name too long"},
        {dir / "locked" / "data", "Permission denied"},
    };
    // Root passes permission checks, so the "locked" row needs an ordinary user's rights.
    fwtest::AsOrdinaryUser([&] {
        for (const Case& c : cases) {
            try {
                EXPECT_FALSE(Corvel::XStorageFile::Exists(c.path)) << c.path;
                EXPECT_EQ(c.expected, nullptr) << c.path;
            } catch (const Corvel::XStorageError& e) {
                // Stops before a null `expected` would be appended to the string below, which is
                // undefined.
                ASSERT_NE(c.expected, nullptr) << e.what();
                EXPECT_NE(std::string(e.what()).find("cannot look for " + c.path.string() + ": " +
                                                     c.expected),
                          std::string::npos)
                    << e.what();
            }
        }
    });
    // Gives the owner access again, without which the folder could not be emptied by an ordinary
    // user.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

}  // namespace
