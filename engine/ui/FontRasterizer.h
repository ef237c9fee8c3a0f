#pragma once
// Text to pixels with the engine's font (DejaVu Sans from the Debian fonts package)
// through SDL2_ttf. Works without a display or a video subsystem.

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

// Empty for empty text or a size below 1, and when the font cannot be opened or the
// text rendered (reported on the console once per font file and size).
std::optional<RasterizedText> RasterizeText(std::string_view utf8, int pixelSize,
                                            LineAlign align = LineAlign::Left);

}  // namespace engine
