#include "engine/render/ImageFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <stdexcept>

#include "engine/resources/RegularFile.h"

namespace engine {

std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name) {
    // The backgrounds are a few hundred kilobytes; a picture a GPU could still hold,
    // compressed, fits in this.
    constexpr FileKind kPicture{"picture", 64 << 20};
    std::string bytes;
    try {
        bytes = RegularFile::ReadAll(path, kPicture);
    } catch (const RegularFileError& e) {
        throw std::runtime_error(e.what());
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw std::runtime_error("cannot read the image '" + path +
                                 "': " + (why ? why : "unknown error") +
                                 "; check that the file exists and is a PNG");
    }
    std::vector<uint8_t> pixels(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return std::make_shared<Texture>(name.empty() ? path : name, w, h, std::move(pixels));
}

void SavePng(const std::string& path, const Texture& image) {
    if (image.Width() <= 0 || image.Height() <= 0 ||
        image.Pixels().size() != size_t(image.Width()) * size_t(image.Height()) * 4)
        throw std::runtime_error("cannot write '" + path + "': the image has no pixels");
    if (!stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, image.Pixels().data(),
                        image.Width() * 4))
        throw std::runtime_error("cannot write the image '" + path +
                                 "'; check that its folder exists and is writable");
}

}  // namespace engine
