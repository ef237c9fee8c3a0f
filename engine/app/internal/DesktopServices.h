#pragma once
// The three things the platform layer takes from the desktop's window library: the user's
// data folder, the preferred locales and (off Linux) opening an address. The game links
// the library's versions (DesktopServices.cpp); the tools, built without a window, link
// PlainDesktopServices.cpp, which keeps the same rules on Linux without the library.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The user's per-application data folder, made if it is missing; nothing, with `why`
// saying what failed, when there is none.
std::optional<std::filesystem::path> UserDataFolder(std::string& why);
// The system's preferred locales, most preferred first ("de_DE", "fr"); may be empty.
std::vector<std::string> PreferredLocales();
// Opens a web address with the desktop's opener; false, with `why` set, when it cannot.
bool OpenWithDesktop(const std::string& url, std::string& why);

}  // namespace engine
