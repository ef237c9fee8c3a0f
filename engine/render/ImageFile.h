#pragma once
// PNG files in and out.

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// Reads a PNG (or any format stb_image knows) as RGBA; the texture is named `name`
// (the path when empty). Throws std::runtime_error naming the file and the reason (a PNG
// cut short or with a chunk that fails its checksum is refused, decoded or not), and
// naming its size when a side is over the texture size limit.
std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name = {});

// When a picture read from a file is decoded. AtLoad (the default) decodes as it loads, on
// whatever thread loads it, so the first draw only uploads. AtFirstUse reads the file's
// header alone (its size and whether it can be transparent) and checks the file whole,
// leaving the pixels to the first Pixels(): for runs that draw nothing, which then never
// decode a picture they do not look at. Applies to loads from then on.
enum class PictureDecoding { AtLoad, AtFirstUse };
void SetPictureDecoding(PictureDecoding when);
PictureDecoding GetPictureDecoding();

// Frees the decoded pixels of every picture read from a file that is still held, drawn or
// not; each is decoded again from its file when next needed (an upload). Once a screen is
// up, the pictures of panels and screens not shown yet are then not held decoded all along.
void DropDecodedPictures();
// The longest side a picture may have to be drawn: the GPU's own limit once graphics have
// started (the renderer sets it), 0 while none is known. A picture over it would draw
// black, so it is refused as it loads.
int TextureSizeLimit();
void SetTextureSizeLimit(int pixels);

// Writes RGBA pixels, rows top to bottom. Throws std::runtime_error naming the file.
void SavePng(const std::string& path, const Texture& image);

}  // namespace engine
