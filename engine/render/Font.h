#pragma once
// A TrueType font rasterised at one pixel height into a texture atlas, and text laid out
// as canvas quads of that atlas. CPU-only, so text measures and lays out the same
// headless. Glyphs missing from the atlas are added when first used (the atlas texture's
// version changes and the renderer re-uploads it).

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/CanvasDrawList.h"
#include "engine/render/Texture.h"

namespace engine {

class Font {
public:
    // Throws std::runtime_error naming the file when it cannot be read or is no font.
    static std::shared_ptr<Font> Load(const std::string& path, float pixelHeight);
    // The font the engine ships with its packages (DejaVu Sans).
    static const std::string& DefaultPath();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float PixelHeight() const { return m_pixelHeight; }
    // Distances from the baseline, in pixels: ascent up (positive), descent down (negative).
    float Ascent() const { return m_ascent; }
    float Descent() const { return m_descent; }
    float LineHeight() const { return m_ascent - m_descent + m_lineGap; }

    // Width in pixels of one line of UTF-8 text.
    float MeasureWidth(std::string_view utf8);
    // Appends one quad per visible glyph, the line's baseline starting at `origin`
    // (pixels, bottom-left origin, y up). Returns the advance width.
    float AppendText(std::string_view utf8, glm::vec2 origin, glm::vec4 color,
                     std::vector<CanvasQuad>& out);
    const std::shared_ptr<Texture>& Atlas() const { return m_atlas; }

private:
    struct Glyph {
        glm::vec2 offset0, offset1;  // quad corners from the pen, pixels, y down
        glm::vec4 uv;
        float advance = 0.0f;
    };
    Font() = default;
    const Glyph& Get(char32_t codepoint);
    void Rebuild();

    std::string m_path;
    std::vector<unsigned char> m_data;
    struct Info;
    std::unique_ptr<Info> m_info;
    float m_pixelHeight = 0.0f;
    float m_ascent = 0.0f, m_descent = 0.0f, m_lineGap = 0.0f;
    std::vector<char32_t> m_codepoints;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    std::shared_ptr<Texture> m_atlas;
    int m_atlasSize = 512;
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace engine
