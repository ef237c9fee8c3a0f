#include "engine/render/ImageFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "engine/resources/RegularFile.h"

namespace engine {

namespace {
// Pictures load on worker threads too.
std::atomic<int> g_textureSizeLimit{0};
}  // namespace

int TextureSizeLimit() {
    return g_textureSizeLimit.load();
}

void SetTextureSizeLimit(int pixels) {
    g_textureSizeLimit.store(pixels > 0 ? pixels : 0);
}

namespace {
// `channels` is what the file holds: 1 (grey) or 3 (colour) when no pixel can be
// transparent.
std::vector<uint8_t> Decode(const std::string& path, int& w, int& h, int& channels) {
    // The backgrounds are a few hundred kilobytes; a picture a GPU could still hold,
    // compressed, fits in this.
    constexpr FileKind kPicture{"picture", 64 << 20};
    std::string bytes;
    try {
        bytes = RegularFile::ReadAll(path, kPicture);
    } catch (const RegularFileError& e) {
        throw std::runtime_error(e.what());
    }
    channels = 0;
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int encodedSize = static_cast<int>(bytes.size());
    // The size is in the header: a picture too large to draw is not decoded at all.
    if (const int limit = TextureSizeLimit();
        limit > 0 && stbi_info_from_memory(encoded, encodedSize, &w, &h, &channels) &&
        (w > limit || h > limit))
        throw std::runtime_error("the image '" + path + "' is " + std::to_string(w) + " x " +
                                 std::to_string(h) + " pixels, more than the " +
                                 std::to_string(limit) +
                                 " pixels a side this GPU can draw; make it smaller");
    unsigned char* data = stbi_load_from_memory(encoded, encodedSize, &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw std::runtime_error("cannot read the image '" + path +
                                 "': " + (why ? why : "unknown error") +
                                 "; check that the file exists and is a PNG");
    }
    std::vector<uint8_t> pixels(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    // A grey or colour PNG may still key one colour out (its tRNS chunk).
    if (bytes.find("tRNS") != std::string::npos) channels = 4;
    return pixels;
}
}  // namespace

std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name) {
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> pixels = Decode(path, w, h, channels);
    auto texture = std::make_shared<Texture>(name.empty() ? path : name, w, h, std::move(pixels));
    if (channels == 1 || channels == 3) texture->MarkOpaque();
    texture->SetReloader([path, w, h]() -> std::vector<uint8_t> {
        // The file changed or went since: nothing, which draws as white, rather than a
        // picture of another size.
        try {
            int w2 = 0, h2 = 0, channels2 = 0;
            std::vector<uint8_t> again = Decode(path, w2, h2, channels2);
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
