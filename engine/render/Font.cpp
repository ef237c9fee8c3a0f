/*
 * Turns a font file into a white texture with glyph shapes in its alpha, and UTF-8 text into quads
 * that cut glyphs from it. Load reads the bytes, scales the metrics and calls Rebuild, which packs
 * every known code point into the one shared atlas. Measuring and appending text both decode to
 * code points and ask Get for each glyph; a first use can trigger another Rebuild, so even
 * measuring may change the atlas.
 */
#include "engine/render/Font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace engine {

struct Font::Info {
    // Points into m_data instead of copying it, so those bytes must stay put for the font's
    // lifetime.
    stbtt_fontinfo font;
};

// Defined here because the header only declares Info, and unique_ptr needs the full type to delete
// it.
Font::~Font() = default;

const std::string& Font::DefaultPath() {
    static const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return path;
}

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelHeight) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the font '" + path + "'; check that it is installed");
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Font> font(new Font());
    font->m_path = path;
    font->m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->m_info = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(font->m_data.data(), 0);
    if (font->m_data.size() < 12 || offset < 0 ||
        !stbtt_InitFont(&font->m_info->font, font->m_data.data(), offset))
        throw std::runtime_error("the file '" + path + "' is not a TrueType font");
    // Zero, negative and NaN heights all become 1 pixel, which keeps the scale positive.
    font->m_pixelHeight = pixelHeight > 0.0f ? pixelHeight : 1.0f;
    // This scale makes ascent minus descent equal the pixel height, so LineHeight is that height
    // plus the line gap.
    float scale = stbtt_ScaleForPixelHeight(&font->m_info->font, font->m_pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font->m_info->font, &ascent, &descent, &gap);
    font->m_ascent = ascent * scale, font->m_descent = descent * scale,
    font->m_lineGap = gap * scale;
    // Printable ASCII and upper Latin-1 are packed up front, 95 + 96 = 191 code points; the
    // control codes 127 to 159 between them are skipped.
    for (char32_t c = 32; c < 127; ++c) font->m_codepoints.push_back(c);
    for (char32_t c = 160; c < 256; ++c) font->m_codepoints.push_back(c);
    font->m_atlas = std::make_shared<Texture>("font:" + path, 1, 1, std::vector<uint8_t>(4, 0));
    font->Rebuild();
    return font;
}

void Font::Rebuild() {
    // Runs parallel to m_codepoints: entry i describes code point i, which the last loop relies
    // on.
    std::vector<stbtt_packedchar> packed(m_codepoints.size());
    std::vector<int> codepoints(m_codepoints.begin(), m_codepoints.end());
    for (;;) {
        std::vector<unsigned char> alpha(size_t(m_atlasSize) * m_atlasSize);
        stbtt_pack_context pack;
        // One pixel of padding keeps neighbouring glyphs from bleeding into each other when
        // sampled.
        if (!stbtt_PackBegin(&pack, alpha.data(), m_atlasSize, m_atlasSize, 0, 1, nullptr))
            throw std::runtime_error("cannot rasterise the font '" + m_path + "'");
        stbtt_PackSetOversampling(&pack, 1, 1);
        stbtt_pack_range range{};
        range.font_size = m_pixelHeight;
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = int(codepoints.size());
        range.chardata_for_range = packed.data();
        int ok = stbtt_PackFontRanges(&pack, m_data.data(), 0, &range, 1);
        stbtt_PackEnd(&pack);
        if (!ok && m_atlasSize < 8192) {
            // The size is a member, so later rebuilds start from the grown atlas instead of trying
            // 512 again.
            m_atlasSize *= 2;
            continue;
        }
        std::vector<uint8_t> rgba(alpha.size() * 4);
        for (size_t i = 0; i < alpha.size(); ++i) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = alpha[i];
        }
        m_atlas->SetPixels(m_atlasSize, m_atlasSize, std::move(rgba));
        break;
    }
    // Repacking can move any glyph, so all old UVs are dropped, along with remembered fallbacks,
    // which Get works out again on demand.
    m_glyphs.clear();
    float inv = 1.0f / float(m_atlasSize);
    for (size_t i = 0; i < packed.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.offset0 = {p.xoff, p.yoff};
        g.offset1 = {p.xoff2, p.yoff2};
        // Atlas pixels become 0 to 1 coordinates: x0 = 64 in a 512 atlas gives 0.125.
        g.uv = {p.x0 * inv, p.y0 * inv, p.x1 * inv, p.y1 * inv};
        g.advance = p.xadvance;
        m_glyphs[m_codepoints[i]] = g;
    }
}

// The reference holds only until the next Rebuild clears the map.
const Font::Glyph& Font::Get(char32_t codepoint) {
    auto it = m_glyphs.find(codepoint);
    if (it != m_glyphs.end()) return it->second;
    if (stbtt_FindGlyphIndex(&m_info->font, int(codepoint)) == 0) {
        // Not in the font: show the replacement character (or nothing) but remember it,
        // so the atlas is not rebuilt for it again.
        Glyph fallback = codepoint != 0xFFFD ? Get(0xFFFD) : Glyph{};
        // Stored only after the nested Get, which may itself rebuild and clear the map.
        return m_glyphs[codepoint] = fallback;
    }
    // Rebuild gives every listed code point a map entry, so a miss means this one is not listed
    // yet and no duplicate arises.
    m_codepoints.push_back(codepoint);
    Rebuild();
    return m_glyphs[codepoint];
}

float Font::MeasureWidth(std::string_view utf8) {
    float width = 0.0f;
    for (char32_t c : DecodeUtf8(utf8)) width += Get(c).advance;
    return width;
}

float Font::AppendText(std::string_view utf8, glm::vec2 origin, glm::vec4 color,
                       std::vector<CanvasQuad>& out) {
    float pen = 0.0f;
    for (char32_t c : DecodeUtf8(utf8)) {
        const Glyph g = Get(c);
        // A space has an empty box: it moves the pen but adds no quad.
        if (g.offset1.x > g.offset0.x && g.offset1.y > g.offset0.y) {
            CanvasQuad q;
            q.texture = m_atlas;
            q.color = color;
            // Glyph offsets are y down from the baseline; the canvas is y up.
            q.min = {origin.x + pen + g.offset0.x, origin.y - g.offset1.y};
            q.max = {origin.x + pen + g.offset1.x, origin.y - g.offset0.y};
            q.uv = g.uv;
            out.push_back(std::move(q));
        }
        pen += g.advance;
    }
    return pen;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = c;
        if (c >= 0x80) {
            if ((c >> 5) == 6)
                extra = 1, cp = c & 0x1F;
            else if ((c >> 4) == 14)
                extra = 2, cp = c & 0x0F;
            else if ((c >> 3) == 30)
                extra = 3, cp = c & 0x07;
            else
                extra = 99;
        }
        // A sequence cut off by the end of the text is malformed too, and this test keeps s[i + k]
        // in range.
        bool bad = extra == 99 || i + extra >= s.size();
        for (size_t k = 1; k <= extra && !bad; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                bad = true;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            // Skips just one byte, so a valid character after a broken sequence survives: E2 82 41
            // reads as two U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace engine
