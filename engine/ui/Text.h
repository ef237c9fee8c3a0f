#pragma once
// A text label. The text is plain data until it has to be seen: it is rendered (DejaVu
// Sans through SDL2_ttf, white on transparent; the colour applies when drawn) the first
// time it is drawn or asked for, and again only after the text or the pixel size
// changed. Rendering needs no display, so headless runs draw labels like any other.
//
// Lines break only at "\n". The rendered block sits in the element's rectangle by the
// alignment; text longer than the rectangle overflows it.

#include <memory>
#include <string>

#include "engine/render/Texture.h"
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

    // The text rendered at `pixelSize` (the font size times the canvas scale when drawn);
    // empty for empty text, a size below 1, or when the font cannot be used (reported
    // on the console).
    std::shared_ptr<Texture> RenderedTexture(int pixelSize);
    std::shared_ptr<Texture> RenderedTexture() { return RenderedTexture(m_fontSize); }
    // How many times the text has been rendered so far.
    int RenderCount() const { return m_renderCount; }

    void AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) override;

private:
    std::string m_text;
    int m_fontSize = 32;
    TextAnchor m_alignment = TextAnchor::MiddleCenter;

    std::shared_ptr<Texture> m_rendered;
    std::string m_renderedText;
    int m_renderedSize = 0;
    int m_renderedAlign = -1;  // line alignment of multi-line text: left, centre, right
    int m_renderCount = 0;
};

}  // namespace engine
