#pragma once
// An image in memory (RGBA, 8 bits a channel, rows top to bottom). The renderer uploads
// it on first use and again whenever its version changes; headless runs never upload.
//
// An image that can be read again from where it came from (a file) has a reloader: once
// uploaded, the renderer drops its pixels, so the GPU's copy is the only one, and whoever
// asks for the pixels later gets them read again.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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
    const std::vector<uint8_t>& Pixels() const {
        if (m_dropped) {
            m_pixels = m_reload();
            m_dropped = false;
        }
        return m_pixels;
    }
    // Replaces the pixels; the renderer re-uploads at its next draw. They are the
    // texture's own from now on: the reloader goes.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba) {
        m_width = width, m_height = height, m_pixels = std::move(rgba);
        m_reload = nullptr;
        m_dropped = false;
        m_knownOpaque = false;
        ++m_version;
    }

    // Every pixel has full alpha, as its source says (a picture file without an alpha
    // channel): the renderer then need not look at each pixel to know. Unknown (false)
    // says nothing either way.
    void MarkOpaque() { m_knownOpaque = true; }
    bool KnownOpaque() const { return m_knownOpaque; }

    // Gives back the same pixels as now (an empty list when it cannot).
    void SetReloader(std::function<std::vector<uint8_t>()> reload) { m_reload = std::move(reload); }
    bool CanDropPixels() const { return bool(m_reload); }
    // Frees the pixels of an image with a reloader; the next Pixels() reads them again.
    void DropPixels() {
        if (!m_reload || m_dropped) return;
        std::vector<uint8_t>().swap(m_pixels);
        m_dropped = true;
    }
    bool PixelsDropped() const { return m_dropped; }
    uint64_t Version() const { return m_version; }

private:
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    mutable std::vector<uint8_t> m_pixels;
    std::function<std::vector<uint8_t>()> m_reload;
    mutable bool m_dropped = false;
    bool m_knownOpaque = false;
    uint64_t m_version = 1;
};

}  // namespace engine
