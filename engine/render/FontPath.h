#pragma once
// Where the engine's fonts are. The build cuts every font to the characters the language
// tables use and writes it to fonts/<name>.ttf or .otf in the generated resources;
// DejaVu Sans, the default, also comes whole from Debian's fonts-dejavu-core. Canvas text
// and the overlay labels both read them from here.

#include <string>

namespace engine {

// The system's DejaVu Sans.
const std::string& SystemFontPath();
// The file a named font ("DejaVuSans", "NotoSansCJK-JP") is read from: fonts/<name>.ttf
// or .otf in the resource folders; for the empty name or DejaVuSans without a cut, the
// system's file. Empty when there is none.
std::string FontFile(const std::string& font);
// The default font's file.
std::string DefaultFontPath();

}  // namespace engine
