#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/AtomicFile.h"
#include "tests/fixtures/TempFolder.h"

using engine::AtomicFile;
using engine::AtomicFileError;
namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static mode_t Mode(const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }
    std::string Failure(const AtomicFile& file, const std::string& content) const {
        try {
            file.Write(content);
        } catch (const AtomicFileError& e) {
            return e.what();
        }
        ADD_FAILURE() << file.File() << " was written";
        return {};
    }

    tapfall_test::TempFolder temp{"atomic"};
    const fs::path dir = temp.Path();
};

TEST_F(AtomicFileTest, TheOwnerCanAlwaysReadAndWriteTheResult) {
    struct Case {
        const char* what;
        int before;  // -1: no file yet
        mode_t after;
    };
    const Case cases[] = {
        {"a new file", -1, 0600},           {"a file the owner shares", 0640, 0640},
        {"a file locked away", 0000, 0600}, {"a read-only file", 0444, 0644},
        {"an executable bit", 0755, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "data";
        fs::remove(file);
        if (c.before >= 0) {
            Put(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.before)), 0);
        }
        AtomicFile(file).Write("new content");
        EXPECT_EQ(Read(file), "new content");
        EXPECT_EQ(Mode(file), c.after);
        EXPECT_EQ(temp.Entries(), std::vector<std::string>{"data"});
    }
}

TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndKept) {
    fs::create_directories(dir / "real");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, fs::path>> links;  // name -> what it points at
        fs::path target;
    };
    // In the last case the second link lies in "real" and says just "save", which must lead to
    // real/save and not to a file beside "data".
    const Case cases[] = {
        {"relative", {{"data", "real/save"}}, dir / "real" / "save"},
        {"absolute", {{"data", dir / "real" / "save"}}, dir / "real" / "save"},
        {"a chain", {{"data", "hop"}, {"hop", "real/save"}}, dir / "real" / "save"},
        {"relative to the link's own folder",
         {{"data", "real/hop"}, {"real/hop", "save"}},
         dir / "real" / "save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the folder removes the target of the previous case, so the first write of each
        // case really has to create it.
        fs::remove_all(dir / "real");
        fs::create_directories(dir / "real");
        for (auto& [name, to] : c.links) {
            fs::remove(dir / name);
            fs::create_symlink(to, dir / name);
        }
        AtomicFile file(dir / "data");
        EXPECT_EQ(file.Target(), c.target);
        file.Write("first");  // the target does not exist yet: it is created
        file.Write("second");
        // Renaming the new file over the link itself would turn it into a plain file and leave the
        // target out of date.
        EXPECT_TRUE(fs::is_symlink(dir / "data"));
        EXPECT_EQ(Read(c.target), "second");
        EXPECT_EQ(Mode(c.target), 0600u);
        for (auto& [name, to] : c.links) fs::remove(dir / name);
    }
    // A loop is an error that names the file, and nothing changes.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // The writer is built outside the try block in Failure, so the loop has to be reported by
    // Write and not by the constructor.
    const std::string message = Failure(AtomicFile(dir / "loop1"), "x");
    EXPECT_NE(message.find("cannot write " + (dir / "loop1").string()), std::string::npos)
        << message;
    EXPECT_NE(message.find("loop"), std::string::npos) << message;
    EXPECT_TRUE(fs::is_symlink(dir / "loop1"));
    // Cleaning up behind a loop finds nothing to remove and does not throw.
    EXPECT_EQ(AtomicFile(dir / "loop1").RemoveLeftovers(), 0u);
}

TEST_F(AtomicFileTest, LeftoversOfKilledWritesGoUnlessAWriteHoldsThem) {
    const fs::path file = dir / "data";
    Put(file, "old");
    for (const char* name : {".data.tmp-a1B2c3", ".data.tmp-ZZZZZZ"}) Put(dir / name, "partial");
    // Not leftovers of this file: kept.
    const std::vector<std::string> others = {".data.tmp-short",  ".data.tmp-toolong7",
                                             ".data.tmp-ab_cd!", ".other.tmp-a1B2c3",
                                             "data.tmp",         "data.unreadable"};
    for (const std::string& name : others) Put(dir / name, "not ours");
    // A write still running in another process holds its temporary file locked.
    Put(dir / ".data.tmp-LIVE00", "being written");
    int live = ::open((dir / ".data.tmp-LIVE00").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    EXPECT_EQ(AtomicFile(file).RemoveLeftovers(), 2u);
    EXPECT_FALSE(fs::exists(dir / ".data.tmp-a1B2c3"));
    EXPECT_TRUE(fs::exists(dir / ".data.tmp-LIVE00"));
    Put(dir / ".data.tmp-q9q9q9", "partial");
    AtomicFile(file).Write("new");  // every write cleans up as well
    EXPECT_FALSE(fs::exists(dir / ".data.tmp-q9q9q9"));
    EXPECT_EQ(Read(file), "new");

    ::close(live);  // the writer died: its file is free now
    AtomicFile(file).Write("newer");
    std::vector<std::string> expected = others;
    expected.push_back("data");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(temp.Entries(), expected);
}

TEST_F(AtomicFileTest, AFailedStepKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* step;
        const char* expected;
    };
    const Case cases[] = {
        {"open", "cannot create a file in "},
        {"write", "cannot write "},
        {"sync", "cannot write "},
        {"rename", "cannot replace "},
    };
    const fs::path file = dir / "data";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Put(file, "the old content");
        AtomicFile writer(file);
        writer.SetFault([&](std::string_view step) { return step == c.step; });
        const std::string message = Failure(writer, "the new content");
        EXPECT_TRUE(message.starts_with(c.expected)) << message;
        EXPECT_NE(message.find(std::string("(") + c.step + " failed)"), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.step == std::string("open") ? dir.string() : file.string()),
                  std::string::npos)
            << message;
        EXPECT_TRUE(message.ends_with("; the previous file is unchanged")) << message;
        EXPECT_EQ(Read(file), "the old content");
        EXPECT_EQ(temp.Entries(), std::vector<std::string>{"data"});
    }
}

TEST_F(AtomicFileTest, RealFailuresNameTheReason) {
    fs::create_directories(dir / "folder" / "inside");  // a folder where the file belongs
    struct Case {
        fs::path path;
        const char* expected;
    };
    const Case cases[] = {
        {dir / "folder", "cannot replace "},
        {dir / "missing" / "data", "cannot create a file in " /* the folder */},
        {dir / "folder" / "inside" / std::string(300, 'n'), "File name too long"},
    };
    for (const Case& c : cases) {
        const std::string message = Failure(AtomicFile(c.path), "x");
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    EXPECT_EQ(temp.Entries(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir / "folder" / "inside"));
}

}  // namespace
