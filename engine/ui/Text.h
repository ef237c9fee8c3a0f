#pragma once
// A text label. The text is plain data until it has to be seen: it is rendered (through
// SDL2_ttf in its font, DejaVu Sans unless set; white on transparent; the colour applies
// when drawn) the first time it is drawn or asked for, and again only after the text,
// the font, the pixel size or the rectangle changed. Rendering needs no display, so
// headless runs draw labels like any other.
//
// Drawn, the text fits the element's rectangle: lines break at "\n" and, with wrapping
// on, where the rectangle is too narrow; text still too large shrinks down to the
// minimum font size (half the font size unless set). Only text that does not fit even
// then overflows, and a line wider than the rectangle is cut with an ellipsis. The block
// sits in the rectangle by the alignment.

#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
public:
    static void Reflect(TypeBuilder<Text>& type);

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    // In canvas units (pixels at a canvas scale of 1).
    int FontSize() const { return m_fontSize; }
    void SetFontSize(int size) { m_fontSize = size; }
    TextAnchor Alignment() const { return m_alignment; }
    void SetAlignment(TextAnchor alignment) { m_alignment = alignment; }
    // A font's name (FontRasterizer.h); empty for the default font.
    const std::string& Font() const { return m_font; }
    void SetFont(std::string font) { m_font = std::move(font); }
    // The smallest size the text shrinks to, in canvas units.
    int MinFontSize() const { return m_minFontSize > 0 ? m_minFontSize : (m_fontSize + 1) / 2; }
    void SetMinFontSize(int size) { m_minFontSize = size; }
    bool Wrap() const { return m_wrap; }
    void SetWrap(bool wrap) { m_wrap = wrap; }

    // How the text is laid out in its own rectangle at a canvas scale, as drawing does.
    TextLayout LayOut(float canvasScale) const;

    // The text rendered at `pixelSize` (the font size times the canvas scale when drawn);
    // empty for empty text, a size below 1, or when the font cannot be used (reported
    // on the console).
    std::shared_ptr<Texture> RenderedTexture(int pixelSize);
    // The same, fitted into a box of this many pixels (0 for no limit).
    std::shared_ptr<Texture> RenderedTexture(int pixelSize, int boxWidth, int boxHeight);
    std::shared_ptr<Texture> RenderedTexture() { return RenderedTexture(m_fontSize); }
    // How many times the text has been rendered so far.
    int RenderCount() const { return m_renderCount; }

    void AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) override;

private:
    std::string m_text;
    int m_fontSize = 32;
    TextAnchor m_alignment = TextAnchor::MiddleCenter;
    std::string m_font;
    int m_minFontSize = 0;  // 0: half the font size
    bool m_wrap = true;

    TextLayoutRequest Request(int pixelSize, int boxWidth, int boxHeight) const;

    std::shared_ptr<Texture> m_rendered;
    std::string m_renderedText;
    std::string m_renderedFont;
    int m_renderedSize = 0;
    int m_renderedBoxWidth = -1;
    int m_renderedBoxHeight = -1;
    int m_renderedAlign = -1;  // line alignment of multi-line text: left, centre, right
    int m_renderCount = 0;
};

}  // namespace engine
