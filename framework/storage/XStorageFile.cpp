#include "framework/storage/XStorageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <vector>

#include "engine/app/AtomicFile.h"
#include "engine/app/SystemError.h"

namespace Corvel {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) {
    return engine::SystemErrorText(error);
}

std::string CopyPrefix(const fs::path& path) {
    return path.filename().string() + ".unreadable-";
}

// YYYYMMDD-HHMMSS, local time: the moment a player would remember.
std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The copies KeepCopy made of the file, oldest first. Other files whose names merely
// begin the same way are not ours to remove.
struct Copy {
    std::string stamp;
    unsigned long number;  // 1 for the first copy of a second, then 2, 3, ...
    fs::path path;
};

std::vector<Copy> KeptCopies(const fs::path& path) {
    const std::string prefix = CopyPrefix(path);
    auto digits = [](std::string_view s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::vector<Copy> copies;
    std::error_code error;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        constexpr size_t kStamp = 15;  // YYYYMMDD-HHMMSS
        if (rest.size() < kStamp || !digits(rest.substr(0, 8)) || rest[8] != '-' ||
            !digits(rest.substr(9, 6)))
            continue;
        unsigned long number = 1;
        if (rest.size() > kStamp) {
            if (rest[kStamp] != '-' || !digits(rest.substr(kStamp + 1)) || rest.size() > kStamp + 6)
                continue;
            number = std::stoul(std::string(rest.substr(kStamp + 1)));
        }
        copies.push_back({std::string(rest.substr(0, kStamp)), number, it->path()});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    return copies;
}

}  // namespace

std::string XStorageFile::Read(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw XStorageError("cannot open " + path.string() + ": " + Reason(errno));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw XStorageError(path.string() + " is a folder, not a file");
    }
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            throw XStorageError("cannot read " + path.string() + ": " + Reason(error));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool XStorageFile::Exists(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw XStorageError("cannot look for " + path.string() + ": " + Reason(errno));
}

void XStorageFile::Write(const fs::path& path, std::string_view content) {
    try {
        engine::AtomicFile(path).Write(content);
    } catch (const engine::AtomicFileError& e) {
        throw XStorageError(e.what());
    }
}

fs::path XStorageFile::KeepCopy(const fs::path& path) {
    const std::string content = Read(path);
    const std::string stamp = Stamp();
    // After the newest copy of this second, even when older ones of it were removed: a
    // reused name would sort as the oldest and go at once.
    unsigned long number = 1;
    for (const Copy& kept : KeptCopies(path))
        if (kept.stamp == stamp) number = std::max(number, kept.number + 1);
    const fs::path base = path.parent_path() / (CopyPrefix(path) + stamp);
    fs::path copy;
    std::error_code error;
    do {
        copy = number == 1 ? base : fs::path(base.string() + "-" + std::to_string(number));
        ++number;
    } while (fs::exists(fs::symlink_status(copy, error)));
    Write(copy, content);
    const std::vector<Copy> copies = KeptCopies(path);
    for (size_t i = 0; i + kKeptCopies < copies.size(); ++i) fs::remove(copies[i].path, error);
    return copy;
}

size_t XStorageFile::RemoveLeftovers(const fs::path& path) {
    return engine::AtomicFile(path).RemoveLeftovers();
}

}  // namespace Corvel
