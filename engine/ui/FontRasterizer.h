#pragma once
// Text to pixels through SDL2_ttf. Works without a display or a video subsystem.
//
// Fonts are named ("DejaVuSans", "NotoSansCJK-JP") and found as fonts/<name>.ttf or .otf
// in the resource folders: the build cuts them to the characters the language tables use.
// The empty name is the default font, DejaVuSans (the system's copy from Debian's
// fonts-dejavu-core when the build made none). A text with a character its font lacks is
// drawn in another known font that has them all, so no character shows as a box; a
// character no font has is left out (reported on the console once).
//
// What one label lays out is bounded, whatever its text: at most kMaxLabelBytes of it
// and kMaxLabelLines lines, each cut to the box (or to kMaxLinePixels) with an ellipsis.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/FontPath.h"

namespace engine {

struct RasterizedText {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // white, coverage in alpha; rows top to bottom
};

enum class LineAlign { Left, Center, Right };

inline constexpr size_t kMaxLabelBytes = 4096;
inline constexpr int kMaxLabelLines = 32;
inline constexpr int kMaxLinePixels = 4096;

// What a label asks for: its text, font and size, and the box it must fit (pixels; 0 for
// no limit in that direction). The size shrinks down to minPixelSize until the text fits;
// with wrap, lines also break where the box is too narrow, where each script allows it
// (LineBreak.h).
struct TextLayoutRequest {
    std::string_view utf8;
    std::string font;
    int pixelSize = 0;
    int minPixelSize = 0;  // 0: pixelSize, no shrinking
    int boxWidth = 0;
    int boxHeight = 0;
    bool wrap = false;
};

struct TextLayout {
    std::string fontFile;  // empty when no font opens
    int pixelSize = 0;
    std::vector<std::string> lines;
    int width = 0;           // the widest line
    int height = 0;          // every line's height
    bool fits = true;        // inside the box at pixelSize
    bool shortened = false;  // cut to the bounds above or to the box
};

// Lays out a text (see TextLayoutRequest); no lines for empty text or a size below 1.
TextLayout LayOutText(const TextLayoutRequest& request);
// Renders a layout; empty when there is nothing to draw or the font fails (reported on
// the console).
std::optional<RasterizedText> RasterizeLayout(const TextLayout& layout, LineAlign align);

// One text at one size with no box: lines break only at "\n".
std::optional<RasterizedText> RasterizeText(std::string_view utf8, int pixelSize,
                                            LineAlign align = LineAlign::Left,
                                            const std::string& font = {});

// The characters of a UTF-8 text that the named font has no glyph for (line feeds and
// other control characters are not asked about).
std::vector<char32_t> MissingGlyphs(const std::string& font, std::string_view utf8);

}  // namespace engine
