/*
 * Takes the data folder and the locales from environment variables through PlainPlatform's
 * helpers, and refuses to open any address, with the reason in why.
 */
#include "engine/app/internal/DesktopServices.h"
#include "engine/app/internal/PlainPlatform.h"

namespace engine {

std::optional<std::filesystem::path> UserDataFolder(std::string& why) {
    return XdgDataFolder("Tapfall", "tapfall", why);
}

std::vector<std::string> PreferredLocales() {
    return EnvironmentLocales();
}

bool OpenWithDesktop(const std::string&, std::string& why) {
    why = "this program has no desktop to open it with";
    return false;
}

}  // namespace engine
