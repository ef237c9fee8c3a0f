#pragma once
// The one font the engine draws text with: DejaVu Sans from Debian's fonts-dejavu-core.
// Canvas text and the overlay labels both use it.

#include <string>

namespace engine {

inline const std::string& DefaultFontPath() {
    static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

}  // namespace engine
