#include "engine/services/CallLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "engine/resources/RegularFile.h"

namespace engine {

void CallLog::SetDirectory(std::filesystem::path directory) {
    m_directory = std::move(directory);
    // A new directory gets its own chance to report a failure.
    m_reportedFailure = false;
}

std::filesystem::path CallLog::FilePath() const {
    return m_directory.empty() ? std::filesystem::path() : m_directory / m_fileName;
}

void CallLog::Record(std::string_view call, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = World::HasCurrent() ? World::Current().GetTime().FrameCount() : 0;
    line["call"] = call;
    for (auto& [key, value] : fields.items()) line[key] = value;
    // Dropping the oldest half at once keeps the trimming cheap per call.
    if (m_calls.size() >= 2 * kKeptCalls)
        m_calls.erase(m_calls.begin(), m_calls.begin() + kKeptCalls);
    // With kKeptCalls at 1000, the 2001st call finds 2000 entries, drops the first 1000 and leaves
    // 1001 after this push.
    m_calls.push_back(line);
    if (m_directory.empty()) return;

    Append(line.dump() + "\n");
}

void CallLog::Append(const std::string& text) {
    const std::filesystem::path file = FilePath();
    // Once per directory: a stand-in that cannot write must not flood the console.
    auto report = [&](const std::string& why) {
        if (m_reportedFailure) return;
        m_reportedFailure = true;
        Console::Error("cannot record calls in " + file.string() + ": " + why +
                       "; the calls are kept in memory only");
    };
    // Never opened when it is no regular file: a named pipe would block the open until
    // something reads it, a device would take the lines and keep nothing.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return report("it " + std::string(RegularFile::Describe(info.st_mode)) +
                      ", not a regular file; move it away");
    }
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Advice only where the folder is what refused: too many open files is not.
        const int error = errno;
        const bool folder = error == EACCES || error == EPERM || error == EROFS ||
                            error == ENOENT || error == ENOTDIR;
        return report(std::string(std::strerror(error)) +
                      (folder ? "; check that the data directory is writable" : ""));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return report("it is not a regular file; move it away");
    }
    if (static_cast<uint64_t>(info.st_size) + text.size() > kMaxFileBytes) {
        ::close(fd);
        return report("it has reached the " + std::to_string(kMaxFileBytes >> 20) +
                      " MiB a record may grow to; move it away to record more");
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            report(std::strerror(errno));
            break;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
}

std::vector<std::string> CallLog::CallNames() const {
    std::vector<std::string> names;
    for (const auto& call : m_calls) names.push_back(call["call"].get<std::string>());
    return names;
}

}  // namespace engine
