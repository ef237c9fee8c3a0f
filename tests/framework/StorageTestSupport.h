#pragma once
// Ways to make file writes fail for real: a file size limit, and the rights of an ordinary
// user for a test run as root. Scratch folders come from tests/fixtures/TempFolder.h.

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/fixtures/OrdinaryUser.h"

namespace fwtest {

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

using tapfall_test::AsOrdinaryUser;

}  // namespace fwtest
