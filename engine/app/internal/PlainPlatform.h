#pragma once
// The desktop's rules for where a user's data lives and which locales they prefer, read from
// the environment alone: the freedesktop base-directory rule, and LANG followed by the
// LANGUAGE list. The window library answers the same on Linux; programs built without it
// answer with these (PlainDesktopServices.cpp), so a tool and the game meet in one folder.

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

// The locales LANG names and then those of the colon-separated LANGUAGE list, without their
// encodings or modifiers ("de_DE.UTF-8@euro" is "de_DE"); C and POSIX name none.
std::vector<std::string> EnvironmentLocales();

}  // namespace engine
