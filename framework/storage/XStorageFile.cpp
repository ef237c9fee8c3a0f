#include "framework/storage/XStorageFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/app/AtomicFile.h"
#include "engine/app/SystemError.h"

namespace Corvel {

namespace fs = std::filesystem;

namespace {

constexpr size_t kStampLength = 15;  // YYYYMMDD-HHMMSS
constexpr size_t kHashLength = 16;   // 64 bits in hexadecimal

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

// FNV-1a: enough to tell damaged versions of one file apart, and fast on a large one.
struct ContentHash {
    uint64_t value = 14695981039346656037ull;
    void Add(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            value ^= static_cast<unsigned char>(data[i]);
            value *= 1099511628211ull;
        }
    }
    std::string Text() const {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text(kHashLength, '0');
        for (size_t i = 0; i < kHashLength; ++i) text[i] = kDigits[(value >> (60 - 4 * i)) & 0xF];
        return text;
    }
};

bool AllOf(std::string_view s, std::string_view chars) {
    return !s.empty() && s.find_first_not_of(chars) == std::string_view::npos;
}

// The copies KeepCopy made of the file, oldest first: NAME.unreadable-STAMP, then -2, -3,
// ... for later ones of the same second, then .HASH (copies made before the hash was
// named have none). Other files whose names merely begin the same way are not ours.
struct Copy {
    std::string stamp;
    unsigned long number;  // 1 for the first copy of a second, then 2, 3, ...
    std::string hash;
    fs::path path;
};

std::vector<Copy> KeptCopies(const fs::path& path) {
    const std::string prefix = CopyPrefix(path);
    std::vector<Copy> copies;
    std::error_code error;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        std::string hash;
        if (const size_t dot = rest.find('.'); dot != std::string_view::npos) {
            hash = std::string(rest.substr(dot + 1));
            if (hash.size() != kHashLength || !AllOf(hash, "0123456789abcdef")) continue;
            rest = rest.substr(0, dot);
        }
        if (rest.size() < kStampLength || !AllOf(rest.substr(0, 8), "0123456789") ||
            rest[8] != '-' || !AllOf(rest.substr(9, 6), "0123456789"))
            continue;
        unsigned long number = 1;
        if (rest.size() > kStampLength) {
            const std::string_view digits = rest.substr(kStampLength + 1);
            if (rest[kStampLength] != '-' || !AllOf(digits, "0123456789") || digits.size() > 5)
                continue;
            number = std::stoul(std::string(digits));
        }
        copies.push_back({std::string(rest.substr(0, kStampLength)), number, hash, it->path()});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    return copies;
}

template <class F>
auto AsStorageError(F&& f) {
    try {
        return f();
    } catch (const engine::RegularFileError& e) {
        throw XStorageError(e.what());
    } catch (const engine::AtomicFileError& e) {
        throw XStorageError(e.what());
    }
}

}  // namespace

std::string XStorageFile::Read(const fs::path& path) {
    return AsStorageError([&] { return engine::RegularFile::ReadAll(path, kStoredFile); });
}

bool XStorageFile::Exists(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw XStorageError("cannot look for " + path.string() + ": " + Reason(errno));
}

void XStorageFile::Write(const fs::path& path, std::string_view content) {
    AsStorageError([&] { engine::AtomicFile(path).Write(content); });
}

XStorageFile::KeptCopy XStorageFile::KeepCopy(const fs::path& path) {
    return AsStorageError([&] {
        engine::RegularFile source(path, kCopiedFile);
        std::vector<char> buffer(size_t{1} << 16);
        ContentHash hash;
        while (const size_t n = source.Read(buffer.data(), buffer.size()))
            hash.Add(buffer.data(), n);
        const std::string hashText = hash.Text();

        const std::vector<Copy> before = KeptCopies(path);
        for (const Copy& kept : before) {
            std::error_code error;
            if (kept.hash == hashText && fs::file_size(kept.path, error) == source.Size() && !error)
                return KeptCopy{kept.path, false};
        }
        // After the newest copy of this second, even when older ones of it were removed: a
        // reused name would sort as the oldest and go at once.
        const std::string stamp = Stamp();
        unsigned long number = 1;
        for (const Copy& kept : before)
            if (kept.stamp == stamp) number = std::max(number, kept.number + 1);
        const std::string base = (path.parent_path() / (CopyPrefix(path) + stamp)).string();
        fs::path copy;
        std::error_code error;
        do {
            copy = (number == 1 ? base : base + "-" + std::to_string(number)) + "." + hashText;
            ++number;
        } while (fs::exists(fs::symlink_status(copy, error)));

        source.Rewind();
        engine::AtomicFile(copy).WriteFrom([&] {
            return std::string_view(buffer.data(), source.Read(buffer.data(), buffer.size()));
        });
        const std::vector<Copy> copies = KeptCopies(path);
        for (size_t i = 0; i + kKeptCopies < copies.size(); ++i) fs::remove(copies[i].path, error);
        return KeptCopy{copy, true};
    });
}

size_t XStorageFile::RemoveLeftovers(const fs::path& path) {
    const std::string copies = CopyPrefix(path);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return engine::AtomicFile(path).RemoveLeftovers() +
           engine::AtomicFile::RemoveLeftoversIn(
               folder, [&](std::string_view name) { return name.starts_with(copies); });
}

XStorageFile::FolderLock::FolderLock(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    // A save holds the lock for a few milliseconds, but on a busy machine a write and its
    // flush can take seconds, and a save that goes ahead unlocked may undo another's: so
    // wait long. The kernel frees the lock of a program that died; only one stopped while it
    // held it keeps it, and that must not freeze every other one for good.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;  // not lockable here
        if (Clock::now() >= giveUp) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

XStorageFile::FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);  // and the lock with it
}

}  // namespace Corvel
