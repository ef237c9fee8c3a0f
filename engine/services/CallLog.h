#pragma once
// The record a stand-in service keeps of every call made to it: one JSON object per call,
// {"frame": 12, "call": "InterstitialAd.LoadAd", ...}, kept in memory and appended as one
// line to a file in the data directory once a directory is set. Only a regular file is
// appended to, up to kMaxFileBytes; anything else there (a named pipe, a device) is
// reported once and the calls stay in memory.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CallLog {
public:
    explicit CallLog(std::string fileName) : m_fileName(std::move(fileName)) {}

    // Where the file goes; empty keeps the calls in memory only.
    void SetDirectory(std::filesystem::path directory);
    std::filesystem::path FilePath() const;

    // Adds "frame" (the current world's frame, 0 without a world) and "call" to fields.
    void Record(std::string_view call,
                nlohmann::ordered_json fields = nlohmann::ordered_json::object());

    // The latest calls, oldest first: at least the last kKeptCalls of them. A long run keeps
    // its memory flat; the file, when there is one, has every call.
    static constexpr size_t kKeptCalls = 1000;
    // A soak of hours writes a few megabytes.
    static constexpr uint64_t kMaxFileBytes = uint64_t{64} << 20;
    const std::vector<nlohmann::ordered_json>& Calls() const { return m_calls; }
    // The calls' names in order, for quick checks.
    std::vector<std::string> CallNames() const;

private:
    void Append(const std::string& text);

    std::string m_fileName;
    std::filesystem::path m_directory;
    std::vector<nlohmann::ordered_json> m_calls;
    bool m_reportedFailure = false;
};

}  // namespace engine
