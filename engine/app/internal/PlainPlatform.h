#pragma once
// The desktop's rules for where a user's data lives and which locales they prefer, read from
// the environment alone: the freedesktop base-directory rule, and the LANGUAGE list followed
// by the messages locale. The game and the programs built without the window library
// (PlainDesktopServices.cpp) both answer with these on Linux, so a tool and the game meet
// in one folder and speak one language.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// $XDG_DATA_HOME/<organisation>/<application>, else $HOME/.local/share/<organisation>/
// <application>, each missing level made private to the user; nothing, with `why` set,
// when neither variable is set or a level cannot be made.
std::optional<std::filesystem::path> XdgDataFolder(const std::string& organisation,
                                                   const std::string& application,
                                                   std::string& why);

// The locales of the colon-separated LANGUAGE list, then the messages locale (the first
// set of LC_ALL, LC_MESSAGES and LANG), without their encodings or modifiers
// ("de_DE.UTF-8@euro" is "de_DE"): the order message catalogues are looked up in. C and
// POSIX name none.
std::vector<std::string> EnvironmentLocales();

}  // namespace engine
