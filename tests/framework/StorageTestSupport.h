#pragma once
// A fresh folder per test, and a way to make file writes fail for real.

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fwtest {

// A new empty folder named after the running test, removed when it ends.
class TempDir {
public:
    TempDir() {
        m_path = std::filesystem::temp_directory_path() /
                 ("tapfall-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    // The names in the folder, sorted: a failed write must leave no temporary file.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

// Lowers the largest file this process may write while it lives, so that a write fails
// midway with a real error from the system (permissions do not stop a test run as root).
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
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Runs f with the file permissions of an ordinary user, so that a mode or a folder that
// shuts players out also shuts out the code under test. Permission bits do not stop root:
// run as root, f runs on a thread of its own whose file-system identity is "nobody" (that
// identity is per thread, so the rest of the test keeps its own).
inline void AsOrdinaryUser(const std::function<void()>& f) {
    if (::geteuid() != 0) {
        f();
        return;
    }
    constexpr unsigned kNobody = 65534;
    std::thread thread([&] {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        f();
    });
    thread.join();
}

}  // namespace fwtest
