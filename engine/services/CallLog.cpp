#include "engine/services/CallLog.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/Console.h"
#include "engine/core/World.h"

namespace engine {

void CallLog::SetDirectory(std::filesystem::path directory) {
    m_directory = std::move(directory);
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
    m_calls.push_back(line);
    if (m_directory.empty()) return;

    std::ofstream out(FilePath(), std::ios::app | std::ios::binary);
    out << line.dump() << '\n';
    out.flush();
    if (!out && !m_reportedFailure) {
        // Once per directory: a stand-in that cannot write must not flood the console.
        m_reportedFailure = true;
        Console::Error("cannot record calls in " + FilePath().string() + ": " +
                       std::strerror(errno) + "; check that the data directory is writable");
    }
}

std::vector<std::string> CallLog::CallNames() const {
    std::vector<std::string> names;
    for (const auto& call : m_calls) names.push_back(call["call"].get<std::string>());
    return names;
}

}  // namespace engine
