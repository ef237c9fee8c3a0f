#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "framework/storage/XStorageCodec.h"

namespace fs = std::filesystem;

namespace {

class StorageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tapfall-storage-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Names in the folder: a failed write must not leave its temporary file behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

// Lowers the largest file this process may write, so that a write fails midway with a real
// error from the system (permissions would not stop a test running as root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

TEST_F(StorageFileTest, ReplacesTheWholeFileAndKeepsItsPermissions) {
    const fs::path file = m_dir / "data";
    Corvel::WriteFileAtomically(file, "first, longer content");
    EXPECT_EQ(Corvel::ReadWholeFile(file), "first, longer content");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Corvel::WriteFileAtomically(file, "second");
    EXPECT_EQ(Corvel::ReadWholeFile(file), "second");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Entries(), std::vector<std::string>{"data"});
}

TEST_F(StorageFileTest, AFailedWriteKeepsTheOldFile) {
    const fs::path file = m_dir / "data";
    const std::string old = "the progress saved before";
    Corvel::WriteFileAtomically(file, old);
    std::string message;
    {
        FileSizeLimit limit(8);
        try {
            Corvel::WriteFileAtomically(file, std::string(100, 'n'));
        } catch (const Corvel::XStorageError& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
    EXPECT_NE(message.find("the previous file is unchanged"), std::string::npos) << message;
    EXPECT_EQ(Corvel::ReadWholeFile(file), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"data"});
}

TEST_F(StorageFileTest, FailuresNameThePathAndTheReason) {
    fs::create_directories(m_dir / "data" / "inside");  // a folder where the file belongs
    struct Case {
        fs::path path;
        const char* expected;
    };
    const Case cases[] = {
        {m_dir / "data", "cannot replace"},
        {m_dir / "missing" / "data", "cannot create a file in"},
    };
    for (const Case& c : cases) {
        try {
            Corvel::WriteFileAtomically(c.path, "x");
            ADD_FAILURE() << c.path << " was written";
        } catch (const Corvel::XStorageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"data"});
    for (const char* name : {"absent", "data"}) {
        EXPECT_THROW(Corvel::ReadWholeFile(m_dir / name), Corvel::XStorageError) << name;
    }
}

}  // namespace
