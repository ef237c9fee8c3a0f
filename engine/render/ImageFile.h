#pragma once
// PNG files in and out.

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// Reads a PNG (or any format stb_image knows) as RGBA; the texture is named `name`
// (the path when empty). Throws std::runtime_error naming the file and the reason, and
// naming its size when a side is over the texture size limit.
std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name = {});
// The longest side a picture may have to be drawn: the GPU's own limit once graphics have
// started (the renderer sets it), 0 while none is known. A picture over it would draw
// black, so it is refused as it loads.
int TextureSizeLimit();
void SetTextureSizeLimit(int pixels);

// Writes RGBA pixels, rows top to bottom. Throws std::runtime_error naming the file.
void SavePng(const std::string& path, const Texture& image);

}  // namespace engine
