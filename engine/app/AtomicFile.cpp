#include "engine/app/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/app/Platform.h"
#include "engine/app/SystemError.h"
#include "engine/resources/RegularFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one lookup before it reports a loop.
constexpr int kMaxLinks = 40;
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandom = 6;  // the XXXXXX of mkostemp

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string TempPrefix(const fs::path& target) {
    return "." + target.filename().string() + std::string(kTempMark);
}

// "a named pipe (FIFO)" and the like, for what is not a regular file.
std::string KindOf(mode_t mode) {
    std::string_view text = RegularFile::Describe(mode);
    text.remove_prefix(3);  // "is "
    return std::string(text);
}

// The target's name when name is one of the temporary files of a write (".T.tmp-XXXXXX").
std::string_view TargetOfTemp(std::string_view name) {
    if (name.size() < 2 + kTempMark.size() + kTempRandom || name.front() != '.') return {};
    const std::string_view random = name.substr(name.size() - kTempRandom);
    for (char c : random) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return {};
    }
    name.remove_suffix(kTempRandom);
    if (!name.ends_with(kTempMark)) return {};
    name.remove_suffix(kTempMark.size());
    return name.substr(1);
}

// Removes one leftover unless a live write holds its lock. The lock dies with the process
// that took it, so a killed write's file is always free.
bool RemoveIfUnlocked(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat held {
        }, named{};
        // Only the very file locked: the name may have been taken again meanwhile.
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            S_ISREG(held.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            removed = ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
}

size_t RemoveLeftoversMatching(const fs::path& folder,
                               const std::function<bool(std::string_view)>& ofTarget) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string_view target = TargetOfTemp(entry->d_name);
        if (!target.empty() && ofTarget(target)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    size_t removed = 0;
    for (const std::string& name : names) removed += RemoveIfUnlocked(folder / name) ? 1 : 0;
    return removed;
}

size_t RemoveLeftoversOf(const fs::path& target) {
    const std::string name = target.filename().string();
    return RemoveLeftoversMatching(FolderOf(target),
                                   [&](std::string_view of) { return of == name; });
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

fs::path AtomicFile::Target() const {
    fs::path path = m_file;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        // Not there yet, or unreachable: the write itself reports the reason.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        if (hops == kMaxLinks) {
            throw AtomicFileError("cannot write " + m_file.string() + ": " +
                                  SystemErrorText(ELOOP) +
                                  " (the links lead round in a loop); point the link at a file");
        }
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) return path;  // changed meanwhile
        fs::path next(std::string(link.data(), static_cast<size_t>(n)));
        path = next.is_absolute() ? next : FolderOf(path) / next;
    }
}

size_t AtomicFile::RemoveLeftoversIn(const fs::path& folder,
                                     const std::function<bool(std::string_view)>& ofTarget) {
    return RemoveLeftoversMatching(folder, ofTarget);
}

size_t AtomicFile::RemoveLeftovers() const {
    try {
        return RemoveLeftoversOf(Target());
    } catch (const AtomicFileError&) {
        return 0;  // a link loop: nothing of ours can be beside it
    }
}

void AtomicFile::Write(std::string_view content) const {
    bool given = false;
    WriteFrom([&]() -> std::string_view {
        if (given) return {};
        given = true;
        return content;
    });
}

void AtomicFile::WriteFrom(const std::function<std::string_view()>& next) const {
    const fs::path target = Target();
    const fs::path folder = FolderOf(target);
    RemoveLeftoversOf(target);

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        throw AtomicFileError("cannot replace " + target.string() + ": it is " +
                              KindOf(old.st_mode) +
                              ", not a regular file; nothing was written. Move it away.");
    }
    const mode_t mode = replacing && S_ISREG(old.st_mode) ? ((old.st_mode & 0777) | 0600) : 0600;

    std::string temp;
    int fd = -1;
    auto fail = [&](const std::string& what, const char* step, int error) {
        if (fd >= 0) {
            ::unlink(temp.c_str());
            ::close(fd);
            fd = -1;
        }
        throw AtomicFileError(
            what + ": " + SystemErrorText(error) + " (" + step + " failed); " +
            (replacing ? "the previous file is unchanged" : "nothing was written"));
    };

    // A cleaner in another process may catch the new file between its creation and its
    // lock; it then has no name any more, and a fresh one is made.
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = (folder / TempPrefix(target)).string() + "XXXXXX";
        fd = Fails("open") ? (errno = EACCES, -1) : ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) fail("cannot create a file in " + folder.string(), "open", errno);
        ::flock(fd, LOCK_EX);
        struct stat created {};
        if (attempt < 3 && ::fstat(fd, &created) == 0 && created.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (::fchmod(fd, mode) != 0) fail("cannot set the permissions of " + temp, "chmod", errno);
    try {
        for (std::string_view piece = next(); !piece.empty(); piece = next()) {
            if (Fails("write") ? (errno = ENOSPC, true) : !WriteAll(fd, piece))
                fail("cannot write " + target.string(), "write", errno);
        }
    } catch (...) {
        if (fd >= 0) {  // the source failed: nothing of it may stay
            ::unlink(temp.c_str());
            ::close(fd);
        }
        throw;
    }
    if (Fails("sync") ? (errno = EIO, true) : ::fsync(fd) != 0)
        fail("cannot write " + target.string(), "sync", errno);
    if (Fails("rename") ? (errno = EXDEV, true) : ::rename(temp.c_str(), target.c_str()) != 0)
        fail("cannot replace " + target.string(), "rename", errno);
    // Closed only now, so the lock covers the whole life of the temporary name. The data
    // is already on the disk: close has nothing left to report.
    ::close(fd);

    if (int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        // The new content is in place whatever this says; a folder that cannot be flushed
        // (some file systems refuse) only weakens the guarantee against a power cut.
        ::fsync(dirFd);
        ::close(dirFd);
    }
    DataFileChanged(target);
}

}  // namespace engine
