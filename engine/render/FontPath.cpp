/*
 * Finds the file for a font name by trying the resource folders first and, for the default font
 * alone, the system's copy last.
 */
#include "engine/render/FontPath.h"

#include <filesystem>

#include "engine/resources/Resources.h"

namespace engine {

namespace {
const char* const kDefaultFont = "DejaVuSans";
}  // namespace

const std::string& SystemFontPath() {
    static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

std::string FontFile(const std::string& font) {
    const std::string name = font.empty() ? kDefaultFont : font;
    // Root order outweighs extension: an .otf in an earlier root wins over a .ttf in a later one.
    for (const std::filesystem::path& root : Resources::SearchRoots()) {
        for (const char* ext : {".ttf", ".otf"}) {
            std::error_code ec;
            const std::filesystem::path file = root / "fonts" / (name + ext);
            // The error_code overload makes a missing folder count as not found instead of
            // throwing.
            if (std::filesystem::is_regular_file(file, ec)) return file.string();
        }
    }
    std::error_code ec;
    if (name == kDefaultFont && std::filesystem::is_regular_file(SystemFontPath(), ec))
        return SystemFontPath();
    return {};
}

std::string DefaultFontPath() {
    return FontFile({});
}

}  // namespace engine
