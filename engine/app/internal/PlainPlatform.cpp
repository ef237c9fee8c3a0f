#include "engine/app/internal/PlainPlatform.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace engine {

namespace {

// An empty variable counts as unset, as the base-directory rule says.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Bare(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

}  // namespace

std::optional<std::filesystem::path> XdgDataFolder(const std::string& organisation,
                                                   const std::string& application,
                                                   std::string& why) {
    std::string base = Variable("XDG_DATA_HOME");
    // The rule holds only absolute paths valid: a relative one would put the player's
    // progress wherever the game happened to be started from.
    if (!base.starts_with('/')) base.clear();
    if (base.empty()) {
        const std::string home = Variable("HOME");
        if (home.empty()) {
            why = "neither XDG_DATA_HOME nor HOME is set";
            return std::nullopt;
        }
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string path = base + "/" + organisation + "/" + application;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create " + level + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (slash == std::string::npos) break;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        why = path + " is not a folder";
        return std::nullopt;
    }
    return std::filesystem::path(path);
}

std::vector<std::string> EnvironmentLocales() {
    std::vector<std::string> names;
    std::istringstream list(Variable("LANGUAGE"));
    for (std::string name; std::getline(list, name, ':');)
        if (name = Bare(name); !name.empty()) names.push_back(name);
    // One locale decides the messages: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = Variable(variable);
        if (value.empty()) continue;
        if (std::string name = Bare(value); !name.empty()) names.push_back(name);
        break;
    }
    return names;
}

}  // namespace engine
