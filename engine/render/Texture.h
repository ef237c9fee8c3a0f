#pragma once
// An image in memory (RGBA, 8 bits a channel, rows top to bottom). The renderer uploads
// it on first use and again whenever its version changes; headless runs never upload.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
        : m_name(std::move(name)), m_width(width), m_height(height), m_pixels(std::move(rgba)) {}

    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // Replaces the pixels; the renderer re-uploads at its next draw.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba) {
        m_width = width, m_height = height, m_pixels = std::move(rgba);
        ++m_version;
    }
    uint64_t Version() const { return m_version; }

private:
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

}  // namespace engine
