#include "engine/render/ImageFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {
std::vector<uint8_t> Decode(const std::string& path, int& w, int& h) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw std::runtime_error("cannot read the image '" + path +
                                 "': " + (why ? why : "unknown error") +
                                 "; check that the file exists and is a PNG");
    }
    std::vector<uint8_t> pixels(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return pixels;
}
}  // namespace

std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Decode(path, w, h);
    auto texture = std::make_shared<Texture>(name.empty() ? path : name, w, h, std::move(pixels));
    texture->SetReloader([path, w, h]() -> std::vector<uint8_t> {
        // The file changed or went since: nothing, which draws as white, rather than a
        // picture of another size.
        try {
            int w2 = 0, h2 = 0;
            std::vector<uint8_t> again = Decode(path, w2, h2);
            if (w2 == w && h2 == h) return again;
        } catch (const std::exception&) {
        }
        return {};
    });
    return texture;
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
