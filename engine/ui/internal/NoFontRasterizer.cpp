// Text in programs built without the font library: they draw nothing, so every text lays
// out as if no font opened (no lines, no pixels), and no glyph is asked about.
#include "engine/ui/FontRasterizer.h"

namespace engine {

TextLayout LayOutText(const TextLayoutRequest& request) {
    TextLayout layout;
    layout.pixelSize = request.pixelSize;
    return layout;
}

std::optional<RasterizedText> RasterizeLayout(const TextLayout&, LineAlign) {
    return std::nullopt;
}

std::optional<RasterizedText> RasterizeText(std::string_view, int, LineAlign, const std::string&) {
    return std::nullopt;
}

std::vector<char32_t> MissingGlyphs(const std::string&, std::string_view) {
    return {};
}

}  // namespace engine
