#pragma once
// The preference store: text values under text keys ("language" -> "German"), kept in
// one small file in the data directory.
//
// The file is read once, when the store is made, and written whole on every change
// (AtomicFile), so a crash or a full disk leaves either the old file or the new one, never
// half of one. A file that
// cannot be read or parsed is reported once and moved aside (to NAME.bad) so nothing in
// it is lost; the store then starts empty. A failed write is reported and the values stay
// in memory for the rest of the run.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    // The store of the data directory (DataDirectory()/preferences.json), made at first
    // use and made afresh when the data directory has changed since.
    static Preferences& Shared();
    static constexpr const char* kFileName = "preferences.json";

    explicit Preferences(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_file; }

    bool HasKey(std::string_view key) const;
    // The value under key, or fallback when there is none.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    // Stores and writes the file; false when the write failed (the value is kept anyway).
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    // Writes the file as it stands.
    bool Save();

    // Makes the write fail at the named step ("open", "write", "sync", "rename") when the
    // function returns true for it; for tests of failures the disk will not produce.
    void SetWriteFault(std::function<bool(std::string_view step)> fault) {
        m_fault = std::move(fault);
    }

private:
    void Load();
    bool WriteLocked();
    bool Fails(std::string_view step) const { return m_fault && m_fault(step); }

    std::filesystem::path m_file;
    std::map<std::string, std::string, std::less<>> m_values;
    std::function<bool(std::string_view)> m_fault;
    // Set when a bad file could not be moved aside: writing would destroy it.
    bool m_writeBlocked = false;
    mutable std::mutex m_mutex;
};

}  // namespace engine
