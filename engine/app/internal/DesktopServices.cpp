#include "engine/app/internal/DesktopServices.h"

#include <SDL.h>

#include "engine/app/internal/PlainPlatform.h"

namespace engine {

std::optional<std::filesystem::path> UserDataFolder(std::string& why) {
#if defined(__linux__)
    // The window library's folder by the same base-directory rule, but one that ignores a
    // relative XDG_DATA_HOME as the rule says and names the folder it could not make.
    return XdgDataFolder("Tapfall", "tapfall", why);
#else
    // Creates the folder as a side effect, which is what we want of it.
    char* pref = SDL_GetPrefPath("Tapfall", "tapfall");
    if (!pref) {
        why = SDL_GetError();
        return std::nullopt;
    }
    std::string path(pref);
    SDL_free(pref);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return std::filesystem::path(path);
#endif
}

std::vector<std::string> PreferredLocales() {
#if defined(__linux__) && !defined(__ANDROID__)
    // The window library reads LANG before the LANGUAGE list and never LC_ALL or
    // LC_MESSAGES; the desktop's own order is the one every other program follows.
    return EnvironmentLocales();
#else
    std::vector<std::string> names;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (SDL_Locale* l = locales; l->language; ++l) {
            std::string name = l->language;
            if (l->country) name += std::string("_") + l->country;
            names.push_back(std::move(name));
        }
        SDL_free(locales);
    }
    return names;
#endif
}

bool OpenWithDesktop(const std::string& url, std::string& why) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    why = SDL_GetError();
    return false;
}

}  // namespace engine
