#include <gtest/gtest.h>

#include <filesystem>

#include "StorageTestSupport.h"
#include "framework/storage/XStorageCodec.h"

namespace fs = std::filesystem;

namespace {

TEST(StorageFileTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
    fwtest::TempDir dir;
    const fs::path file = dir / "data";
    Corvel::WriteFileAtomically(file, "first, longer content");
    EXPECT_EQ(Corvel::ReadWholeFile(file), "first, longer content");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Corvel::WriteFileAtomically(file, "second");
    EXPECT_EQ(Corvel::ReadWholeFile(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

TEST(StorageFileTest, AFailedWriteKeepsTheOldFile) {
    fwtest::TempDir dir;
    const fs::path file = dir / "data";
    const std::string old = "the progress saved before";
    Corvel::WriteFileAtomically(file, old);
    std::string message;
    {
        fwtest::FileSizeLimit limit(8);
        try {
            Corvel::WriteFileAtomically(file, std::string(100, 'n'));
        } catch (const Corvel::XStorageError& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("cannot write " + file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("the previous file is unchanged"), std::string::npos) << message;
    EXPECT_EQ(Corvel::ReadWholeFile(file), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
}

TEST(StorageFileTest, FailuresNameThePathAndTheReason) {
    fwtest::TempDir dir;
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
            Corvel::WriteFileAtomically(c.path, "x");
            ADD_FAILURE() << c.path << " was written";
        } catch (const Corvel::XStorageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"data"});
    for (const char* name : {"absent", "data"}) {
        EXPECT_THROW(Corvel::ReadWholeFile(dir / name), Corvel::XStorageError) << name;
    }
}

}  // namespace
