/*
 * Keeps a map of text values in memory and mirrors it to one JSON file. Construction runs Load,
 * which fills the map or, for a file it cannot use, empties it and renames the file away. From
 * then on lookups are answered from the map alone, while each change edits the map and rewrites
 * the whole file through WriteLocked. Lookups, changes and Save take m_mutex. Once Load sets
 * m_writeBlocked, every write fails, so the damaged file stays untouched.
 */
#include "engine/app/Preferences.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/app/AtomicFile.h"
#include "engine/app/Platform.h"
#include "engine/app/SystemError.h"
#include "engine/core/Console.h"
#include "engine/resources/RegularFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// NAME.bad, or NAME.bad.1, .2, ... when earlier bad files are still there.
fs::path FreeBadName(const fs::path& file) {
    fs::path candidate = file;
    candidate += ".bad";
    std::error_code ec;
    // With NAME.bad and NAME.bad.1 present, the first pass tries .bad.1 and the second settles on
    // .bad.2. An error from exists counts as not there and ends the search.
    for (int n = 1; fs::exists(candidate, ec); ++n) {
        candidate = file;
        candidate += ".bad." + std::to_string(n);
    }
    return candidate;
}

}  // namespace

// The path is compared on each call, so a changed data directory gets a new store. The former one
// is destroyed then, which ends any reference returned earlier.
Preferences& Preferences::Shared() {
    static std::mutex mutex;
    static std::unique_ptr<Preferences> shared;
    fs::path file = DataDirectory() / kFileName;
    std::lock_guard lock(mutex);
    if (!shared || shared->File() != file) shared = std::make_unique<Preferences>(file);
    return *shared;
}

Preferences::Preferences(fs::path file) : m_file(std::move(file)) {
    Load();
}

void Preferences::Load() {
    AtomicFile(m_file).RemoveLeftovers();
    std::error_code ec;
    // A failed check sets ec and goes on to the read, so the trouble is reported and not taken for
    // a first run.
    if (!fs::exists(m_file, ec) && !ec) return;  // first run: nothing stored yet

    // A few keys of short text; anything near the limit is not this store's file.
    constexpr FileKind kPreferencesFile{"preferences file", 1 << 20};
    std::string problem;
    std::string text;
    try {
        text = RegularFile::ReadAll(m_file, kPreferencesFile);
    } catch (const RegularFileError& e) {
        problem = e.Reason();
    }
    if (problem.empty()) {
        nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
        if (data.is_discarded()) {
            problem = "it is not valid JSON";
        } else if (!data.is_object()) {
            problem = "it holds no JSON object of text values";
        } else {
            for (auto& [key, value] : data.items()) {
                if (!value.is_string()) {
                    problem = "the value of \"" + key + "\" is not a text";
                    break;
                }
                m_values[key] = value.get<std::string>();
            }
        }
    }
    if (problem.empty()) return;

    // The loop may have stored some pairs before it met the bad one; a damaged file contributes
    // none.
    m_values.clear();
    fs::path aside = FreeBadName(m_file);
    fs::rename(m_file, aside, ec);
    if (ec) {
        m_writeBlocked = true;
        Console::Error("the preferences file " + m_file.string() + " is damaged: " + problem +
                       ". It could not be moved aside (" + ec.message() +
                       "), so preferences will not be saved in this run; move or delete the file.");
    } else {
        Console::Error("the preferences file " + m_file.string() + " is damaged: " + problem +
                       ". Starting with empty preferences; the old file is kept as " +
                       aside.string() + ".");
    }
}

bool Preferences::HasKey(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_values.find(key) != m_values.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    return it == m_values.end() ? std::string(fallback) : it->second;
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::string(key), std::string(value));
    return WriteLocked();
}

bool Preferences::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_mutex);
    // An absent key is no error: the file is still written, and the result tells only whether that
    // worked.
    if (auto it = m_values.find(key); it != m_values.end()) m_values.erase(it);
    return WriteLocked();
}

bool Preferences::Save() {
    std::lock_guard lock(m_mutex);
    return WriteLocked();
}

// Expects the caller to hold m_mutex; std::mutex is not recursive, so it must not be locked here
// again.
bool Preferences::WriteLocked() {
    if (m_writeBlocked) return false;
    // Starts as an object because a default json value is null, which Load would refuse when an
    // empty store is read back.
    nlohmann::json data = nlohmann::json::object();
    for (const auto& [key, value] : m_values) data[key] = value;
    // Invalid UTF-8 in a value is written replaced rather than refused.
    std::string text = data.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    AtomicFile file(m_file);
    file.SetFault(m_fault);
    try {
        file.Write(text);
    } catch (const AtomicFileError& e) {
        Console::Error("could not save the preferences to " + m_file.string() + " (" + e.what() +
                       "). Check that the data directory is writable.");
        return false;
    }
    return true;
}

}  // namespace engine
