#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "engine/app/internal/DesktopServices.h"

namespace engine {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A locale name without its encoding or modifier: "de_DE.UTF-8@euro" is "de_DE".
std::string Bare(std::string name) {
    name = name.substr(0, name.find_first_of(".@"));
    return name == "C" || name == "POSIX" ? std::string() : name;
}

}  // namespace

// The folder the game itself uses on Linux: $XDG_DATA_HOME/Tapfall/tapfall, else
// ~/.local/share/Tapfall/tapfall, each missing level made private to the user, so a tool
// and the game always meet in the same place.
std::optional<std::filesystem::path> UserDataFolder(std::string& why) {
    std::string base = Variable("XDG_DATA_HOME");
    if (base.empty()) {
        const std::string home = Variable("HOME");
        if (home.empty()) {
            why = "neither XDG_DATA_HOME nor HOME is set";
            return std::nullopt;
        }
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string path = base + "/Tapfall/tapfall";
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot create " + level + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (slash == std::string::npos) break;
    }
    return std::filesystem::path(path);
}

// LANG, then the LANGUAGE list, as the desktop reports them.
std::vector<std::string> PreferredLocales() {
    std::vector<std::string> names;
    if (std::string lang = Bare(Variable("LANG")); !lang.empty()) names.push_back(lang);
    std::istringstream list(Variable("LANGUAGE"));
    for (std::string name; std::getline(list, name, ':');)
        if (name = Bare(name); !name.empty()) names.push_back(name);
    return names;
}

bool OpenWithDesktop(const std::string&, std::string& why) {
    why = "this program has no desktop to open it with";
    return false;
}

}  // namespace engine
