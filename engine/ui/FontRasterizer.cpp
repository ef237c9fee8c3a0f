#include "engine/ui/FontRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>

#include "engine/core/Console.h"

namespace engine {

namespace {

// Fonts by pixel size, opened on first use and closed (with the library) at exit.
class FontLibrary {
public:
    ~FontLibrary() {
        for (auto& [size, font] : m_fonts) TTF_CloseFont(font);
        if (m_initialised) TTF_Quit();
    }

    TTF_Font* Get(int pixelSize) {
        if (auto it = m_fonts.find(pixelSize); it != m_fonts.end()) return it->second;
        if (!m_initialised) {
            if (m_initFailed) return nullptr;
            if (TTF_Init() != 0) {
                m_initFailed = true;
                Console::Error(
                    std::string("text cannot be drawn: the font library did not start (") +
                    TTF_GetError() + ")");
                return nullptr;
            }
            m_initialised = true;
        }
        TTF_Font* font = TTF_OpenFont(DefaultFontPath().c_str(), pixelSize);
        if (!font) {
            if (!m_openReported) {
                m_openReported = true;
                Console::Error("text cannot be drawn: the font \"" + DefaultFontPath() +
                               "\" does not open (" + TTF_GetError() +
                               "); install the Debian package fonts-dejavu-core");
            }
            return nullptr;
        }
        m_fonts.emplace(pixelSize, font);
        return font;
    }

private:
    std::map<int, TTF_Font*> m_fonts;
    bool m_initialised = false;
    bool m_initFailed = false;
    bool m_openReported = false;
};

FontLibrary& Library() {
    static FontLibrary library;
    return library;
}

int ToTtfAlign(LineAlign align) {
    switch (align) {
        case LineAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case LineAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

}  // namespace

std::optional<RasterizedText> RasterizeText(std::string_view utf8, int pixelSize, LineAlign align) {
    if (utf8.empty() || pixelSize < 1) return std::nullopt;
    TTF_Font* font = Library().Get(pixelSize);
    if (!font) return std::nullopt;
    TTF_SetFontWrappedAlign(font, ToTtfAlign(align));
    const std::string text(utf8);
    // Wrap length 0 breaks lines at newlines only.
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!rendered) {
        // A text of newlines alone has nothing to show; anything else is worth a word.
        if (text.find_first_not_of("\r\n") != std::string::npos)
            Console::Error("the text \"" + text + "\" could not be rendered: " + TTF_GetError());
        return std::nullopt;
    }
    // Bytes R, G, B, A in memory order, as the texture wants them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) {
        Console::Error("the text \"" + text + "\" could not be converted: " + SDL_GetError());
        return std::nullopt;
    }
    RasterizedText out;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + size_t(y) * size_t(out.width) * 4,
                    src + size_t(y) * size_t(rgba->pitch), size_t(out.width) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace engine
