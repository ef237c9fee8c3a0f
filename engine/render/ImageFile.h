#pragma once
// PNG files in and out.

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// Reads a PNG (or any format stb_image knows) as RGBA; the texture is named `name`
// (the path when empty). Throws std::runtime_error naming the file and the reason.
std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name = {});
// Writes RGBA pixels, rows top to bottom. Throws std::runtime_error naming the file.
void SavePng(const std::string& path, const Texture& image);

}  // namespace engine
