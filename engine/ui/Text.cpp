/*
 * Turns a string into one textured quad inside the element's rectangle. Drawing converts the font
 * size and rectangle to pixels, gets a texture for them, aligns it in canvas units and maps it to
 * the screen. One rendered result is kept with the inputs it is compared by and reused while they
 * match. Colour goes on the quad, not into the texture, so fades and tints cost no rendering.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text);

void Text::Reflect(TypeBuilder<Text>& type) {
    type.Base<Graphic>()
        .Field("m_text", &Text::m_text)
        .Field("m_fontSize", &Text::m_fontSize)
        .Field("m_alignment", &Text::m_alignment)
        .Field("m_font", &Text::m_font)
        .Field("m_minFontSize", &Text::m_minFontSize)
        .Field("m_wrap", &Text::m_wrap);
}

namespace {
// Column and Row rely on TextAnchor being declared row by row, left to right: MiddleRight is 5, so
// its column is 5 % 3 = 2 and its row 5 / 3 = 1.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower
}  // namespace

// The minimum scales with the font: at size 32 with no minimum set, MinFontSize() is 16, so a
// pixelSize of 48 gives 24. A font size of 0 skips the division.
TextLayoutRequest Text::Request(int pixelSize, int boxWidth, int boxHeight) const {
    TextLayoutRequest request;
    request.utf8 = m_text;
    request.font = m_font;
    request.pixelSize = pixelSize;
    // The minimum in pixels, at the scale the size was given for.
    request.minPixelSize =
        m_fontSize > 0
            ? std::max(1, int(std::lround(double(pixelSize) * MinFontSize() / m_fontSize)))
            : pixelSize;
    request.boxWidth = boxWidth;
    request.boxHeight = boxHeight;
    request.wrap = m_wrap;
    return request;
}

TextLayout Text::LayOut(float canvasScale) const {
    // Rounded the same way as in AppendQuads, so both ask for the same pixel size.
    const int pixelSize = static_cast<int>(std::lround(float(m_fontSize) * canvasScale));
    // Stays zero, meaning no limit, when the object has no RectTransform.
    glm::vec2 box(0.0f);
    if (const auto* rect = GetGameObject().GetComponent<RectTransform>())
        box = rect->Rect().size * canvasScale;
    return LayOutText(Request(pixelSize, int(std::lround(box.x)), int(std::lround(box.y))));
}

std::shared_ptr<Texture> Text::RenderedTexture(int pixelSize) {
    return RenderedTexture(pixelSize, 0, 0);
}

std::shared_ptr<Texture> Text::RenderedTexture(int pixelSize, int boxWidth, int boxHeight) {
    // Only the column matters to the pixels; moving from UpperLeft to LowerLeft reuses the
    // texture.
    const int align = Column(m_alignment);
    if (m_renderCount > 0 && m_renderedText == m_text && m_renderedSize == pixelSize &&
        m_renderedAlign == align && m_renderedFont == m_font && m_renderedBoxWidth == boxWidth &&
        m_renderedBoxHeight == boxHeight)
        return m_rendered;
    // Recorded before rendering, so a failed result is remembered too: the same inputs return null
    // again without another attempt.
    m_renderedText = m_text;
    m_renderedFont = m_font;
    m_renderedSize = pixelSize;
    m_renderedAlign = align;
    m_renderedBoxWidth = boxWidth;
    m_renderedBoxHeight = boxHeight;
    ++m_renderCount;
    auto pixels = RasterizeLayout(LayOutText(Request(pixelSize, boxWidth, boxHeight)),
                                  static_cast<LineAlign>(align));
    if (!pixels) {
        m_rendered.reset();
        return nullptr;
    }
    // The same texture object is refilled, so the renderer replaces its upload in place.
    if (m_rendered)
        m_rendered->SetPixels(pixels->width, pixels->height, std::move(pixels->rgba));
    else
        m_rendered = std::make_shared<Texture>("Text", pixels->width, pixels->height,
                                               std::move(pixels->rgba));
    return m_rendered;
}

void Text::AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) {
    const glm::vec4 color = DrawColor(context.groupAlpha);
    // Leaves before any rendering for invisible text, and keeps the division by the scale below
    // from meeting zero.
    if (color.a <= 0.0f || context.canvasScale <= 0.0f) return;
    const int pixelSize = static_cast<int>(std::lround(float(m_fontSize) * context.canvasScale));
    const Rect2D& r = context.placement.rect;
    const glm::vec2 box = r.size * context.canvasScale;
    std::shared_ptr<Texture> texture =
        RenderedTexture(pixelSize, int(std::lround(box.x)), int(std::lround(box.y)));
    if (!texture) {
        // A visible caption that shows nothing is one still waiting for its words.
        list.MarkIncomplete();
        return;
    }
    const glm::vec2 texels(float(texture->Width()), float(texture->Height()));
    // Back to canvas units, to match the rectangle: 100 texels at scale 2 are 50 units, so centred
    // in a rectangle from -100 to 100 they start at -25.
    const glm::vec2 block = texels / context.canvasScale;
    glm::vec2 min;
    switch (Column(m_alignment)) {
        case 0:
            min.x = r.min.x;
            break;
        case 1:
            min.x = r.Center().x - block.x * 0.5f;
            break;
        default:
            min.x = r.Max().x - block.x;
            break;
    }
    // With y up, the upper row hangs from Max().y and the lower row rests on min.y.
    switch (Row(m_alignment)) {
        case 0:
            min.y = r.Max().y - block.y;
            break;
        case 1:
            min.y = r.Center().y - block.y * 0.5f;
            break;
        default:
            min.y = r.min.y;
            break;
    }
    Rect2D onScreen = ScreenBounds(context.placement.toScreen, {min, block});
    // Drawn at its rendered size, the text lands on whole pixels so it stays sharp.
    if (std::abs(onScreen.size.x - texels.x) < 0.01f &&
        std::abs(onScreen.size.y - texels.y) < 0.01f)
        onScreen = {glm::round(onScreen.min), texels};
    CanvasQuad quad;
    // The pointer is empty after this move; the texture's size was read into texels earlier.
    quad.texture = std::move(texture);
    quad.color = color;
    quad.min = onScreen.min;
    quad.max = onScreen.Max();
    list.Add(std::move(quad));
}

}  // namespace engine
