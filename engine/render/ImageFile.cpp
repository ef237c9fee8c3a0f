#include "engine/render/ImageFile.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/core/Console.h"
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

std::atomic<PictureDecoding> g_decoding{PictureDecoding::AtLoad};

// Every picture read from a file and still held by someone, for DropDecodedPictures.
std::mutex g_picturesMutex;
std::vector<std::weak_ptr<Texture>> g_pictures;

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG whose chunks are whole and match their checksums, from its header to its end; the
// reason it is not, otherwise. A picture decoded only when first drawn is checked this much
// as it loads, so a damaged file is named then, as one decoded at once is.
std::string PngDamage(const std::string& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return {};  // not a PNG: stb's word
    bool imageData = false;
    for (size_t at = 8, index = 0;; ++index) {
        if (size - at < 12) return "the file ends before its last chunk (it was cut short)";
        const uint32_t length = BigEndian32(data + at);
        if (length > size - at - 12) return "the file ends inside a chunk (it was cut short)";
        const std::string type(bytes, at + 4, 4);
        if (index == 0 && type != "IHDR") return "it does not start with its header chunk";
        if (BigEndian32(data + at + 8 + length) != Crc32(data + at + 4, size_t(length) + 4))
            return "its '" + type + "' chunk fails its checksum (the file is damaged)";
        imageData = imageData || type == "IDAT";
        at += size_t(length) + 12;
        if (type == "IEND") return imageData ? std::string() : "it holds no image data";
    }
}

std::string ReadPicture(const std::string& path) {
    // The backgrounds are a few hundred kilobytes; a picture a GPU could still hold,
    // compressed, fits in this.
    constexpr FileKind kPicture{"picture", 64 << 20};
    try {
        return RegularFile::ReadAll(path, kPicture);
    } catch (const RegularFileError& e) {
        throw std::runtime_error(e.what());
    }
}

[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot read the image '" + path + "': " + why +
                             "; check that the file exists and is a PNG");
}

// What a picture file says of itself without being decoded: its size, and `channels`, what
// it holds: 1 (grey) or 3 (colour) when no pixel can be transparent. Throws as Decode does
// for a file that cannot be a picture of that size.
void Inspect(const std::string& path, const std::string& bytes, int& w, int& h, int& channels) {
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int encodedSize = static_cast<int>(bytes.size());
    channels = 0;
    if (!stbi_info_from_memory(encoded, encodedSize, &w, &h, &channels)) {
        const char* why = stbi_failure_reason();
        Unreadable(path, why ? why : "unknown error");
    }
    // The size is in the header: a picture too large to draw is not decoded at all.
    if (const int limit = TextureSizeLimit(); limit > 0 && (w > limit || h > limit))
        throw std::runtime_error("the image '" + path + "' is " + std::to_string(w) + " x " +
                                 std::to_string(h) + " pixels, more than the " +
                                 std::to_string(limit) +
                                 " pixels a side this GPU can draw; make it smaller");
    if (const std::string damage = PngDamage(bytes); !damage.empty()) Unreadable(path, damage);
    // A grey or colour PNG may still key one colour out (its tRNS chunk).
    if (bytes.find("tRNS") != std::string::npos) channels = 4;
}

std::vector<uint8_t> Decode(const std::string& path, const std::string& bytes, int& w, int& h) {
    int channels = 0;
    unsigned char* data =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        Unreadable(path, why ? why : "unknown error");
    }
    std::vector<uint8_t> pixels(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return pixels;
}
}  // namespace

void SetPictureDecoding(PictureDecoding when) {
    g_decoding.store(when);
}

PictureDecoding GetPictureDecoding() {
    return g_decoding.load();
}

std::shared_ptr<Texture> LoadTexturePng(const std::string& path, const std::string& name) {
    int w = 0, h = 0, channels = 0;
    const std::string bytes = ReadPicture(path);
    Inspect(path, bytes, w, h, channels);
    std::vector<uint8_t> pixels;
    const bool now = GetPictureDecoding() == PictureDecoding::AtLoad;
    if (now) pixels = Decode(path, bytes, w, h);
    auto texture = std::make_shared<Texture>(name.empty() ? path : name, w, h, std::move(pixels));
    if (channels == 1 || channels == 3) texture->MarkOpaque();
    texture->SetReloader([path, w, h]() -> std::vector<uint8_t> {
        // The file changed or went since: nothing, which draws as white, rather than a
        // picture of another size.
        try {
            int w2 = 0, h2 = 0;
            std::vector<uint8_t> again = Decode(path, ReadPicture(path), w2, h2);
            if (w2 == w && h2 == h) return again;
            Console::Error("the image '" + path + "' is now " + std::to_string(w2) + " x " +
                           std::to_string(h2) + " pixels, not the " + std::to_string(w) + " x " +
                           std::to_string(h) +
                           " it had when it loaded; it is drawn white until the game restarts");
        } catch (const std::exception& e) {
            Console::Error(std::string(e.what()) + "; it is drawn white");
        }
        return {};
    });
    if (!now) texture->DropPixels();
    std::lock_guard lock(g_picturesMutex);
    std::erase_if(g_pictures, [](const std::weak_ptr<Texture>& p) { return p.expired(); });
    g_pictures.push_back(texture);
    return texture;
}

void DropDecodedPictures() {
    std::vector<std::shared_ptr<Texture>> pictures;
    {
        std::lock_guard lock(g_picturesMutex);
        for (const std::weak_ptr<Texture>& p : g_pictures)
            if (auto texture = p.lock()) pictures.push_back(std::move(texture));
    }
    for (const auto& texture : pictures) texture->DropPixels();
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
