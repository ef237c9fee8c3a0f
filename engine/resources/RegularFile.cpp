#include "engine/resources/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine {

namespace {

std::string Reason(int error) {
    return "it cannot be read (" + std::system_category().message(error) + ")";
}

// "64 KiB", "4 MiB": limits are written in the unit people think of them in.
std::string SizeText(uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string_view RegularFile::Describe(unsigned mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return "is a regular file";
        case S_IFDIR:
            return "is a folder";
        case S_IFIFO:
            return "is a named pipe (FIFO)";
        case S_IFCHR:
            return "is a character device";
        case S_IFBLK:
            return "is a block device";
        case S_IFSOCK:
            return "is a socket";
        default:
            return "is not a file";
    }
}

void RegularFile::FailSystem() const {
    const int error = errno;
    Fail(Reason(error), error);
}

void RegularFile::Fail(const std::string& what, int error) const {
    throw RegularFileError(
        "cannot read the " + std::string(m_kind.name) + " " + m_path.string() + ": " + what, what,
        error);
}

RegularFile::RegularFile(const std::filesystem::path& path, FileKind kind)
    : m_path(path), m_kind(kind) {
    auto refuse = [&](unsigned mode) {
        Fail("it " + std::string(Describe(mode)) +
                 ", not a regular file; only a regular file is read",
             0);
    };
    // Looked at before it is opened: opening a named pipe or a device may block or act.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) FailSystem();
    if (!S_ISREG(info.st_mode)) refuse(info.st_mode);
    // Non-blocking all the same, and looked at again once open: the path may have been
    // changed in between.
    m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) FailSystem();
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        Fail(Reason(error), error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        refuse(info.st_mode);
    }
    m_size = static_cast<uint64_t>(info.st_size);
    if (m_size > m_kind.maxBytes) {
        ::close(m_fd);
        m_fd = -1;
        Fail("it is " + std::to_string(m_size) + " bytes, more than the " +
                 SizeText(m_kind.maxBytes) + " a " + std::string(m_kind.name) +
                 " may be; it is not one, or it is damaged",
             0);
    }
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) ::close(m_fd);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_kind(other.m_kind),
      m_fd(std::exchange(other.m_fd, -1)),
      m_size(other.m_size),
      m_read(other.m_read) {}

size_t RegularFile::Read(char* buffer, size_t size) {
    // One byte past the limit at most: enough to tell that the file is larger.
    const uint64_t allowed = m_kind.maxBytes + 1 - m_read;
    if (size > allowed) size = static_cast<size_t>(allowed);
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailSystem();
        m_read += static_cast<uint64_t>(n);
        if (m_read > m_kind.maxBytes) {
            Fail("it grew past the " + SizeText(m_kind.maxBytes) + " a " +
                     std::string(m_kind.name) + " may be while it was read",
                 0);
        }
        return static_cast<size_t>(n);
    }
}

std::string RegularFile::ReadAll() {
    std::string out;
    // The size found at the open, within the limit: one allocation for a file that stays
    // as it was, and a bounded one for any other.
    out.reserve(static_cast<size_t>(m_size));
    char buffer[16384];
    while (const size_t n = Read(buffer, sizeof buffer)) out.append(buffer, n);
    return out;
}

void RegularFile::Rewind() {
    if (::lseek(m_fd, 0, SEEK_SET) != 0) FailSystem();
    m_read = 0;
}

std::string RegularFile::ReadAll(const std::filesystem::path& path, FileKind kind) {
    return RegularFile(path, kind).ReadAll();
}

}  // namespace engine
