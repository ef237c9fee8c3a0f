/*
 * Turns an element's rectangle into one textured or plain quad. The crop changes only which part
 * of the sprite is sampled, while preserving the aspect shrinks the area drawn; the result is then
 * mapped to screen pixels.
 */
#include "engine/ui/Image.h"

#include <glm/common.hpp>

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);

void Image::Reflect(TypeBuilder<Image>& type) {
    type.Base<Graphic>()
        .Field("m_sprite", &Image::m_sprite)
        .Field("m_preserveAspect", &Image::m_preserveAspect)
        .Field("m_cropToFill", &Image::m_cropToFill)
        .Field("m_cropAlign", &Image::m_cropAlign);
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
    // Without a sprite the current size is kept.
    if (!rt || !m_sprite) return;
    rt->SetSizeDelta(m_sprite->Size());
}

void Image::AppendQuads(const GraphicDrawContext& context, CanvasDrawList& list) {
    const glm::vec4 color = DrawColor(context.groupAlpha);
    if (color.a <= 0.0f) return;
    Rect2D area = context.placement.rect;
    CanvasQuad quad;
    quad.color = color;
    if (m_sprite && m_sprite->texture) {
        const Texture& tex = *m_sprite->texture;
        const glm::vec4 r = m_sprite->rect;
        if (tex.Width() > 0 && tex.Height() > 0) {
            const float w = float(tex.Width()), h = float(tex.Height());
            // The sprite's rectangle is counted from the texture's top row, as v is.
            glm::vec4 shown = r;
            if (m_cropToFill && r.z > 0.0f && r.w > 0.0f && area.size.x > 0.0f &&
                area.size.y > 0.0f) {
                // The largest part of the sprite with the rectangle's ratio. v counts from
                // the top row, so keeping the bottom keeps the largest v.
                const float areaAspect = area.size.x / area.size.y;
                const glm::vec2 align = glm::clamp(m_cropAlign, glm::vec2(0.0f), glm::vec2(1.0f));
                // A sprite wider than the area loses width, otherwise height. A 200 x 100 sprite
                // in a square area shows 100 x 100, starting 50 in at align.x 0.5.
                if (r.z / r.w > areaAspect) {
                    shown.z = r.w * areaAspect;
                    shown.x = r.x + (r.z - shown.z) * align.x;
                } else {
                    shown.w = r.z / areaAspect;
                    // The vertical align is flipped because 0 means the bottom: a 100 x 200 sprite
                    // in a square area then starts 100 rows down.
                    shown.y = r.y + (r.w - shown.w) * (1.0f - align.y);
                }
            }
            quad.uv = {shown.x / w, shown.y / h, (shown.x + shown.z) / w, (shown.y + shown.w) / h};
        }
        if (m_preserveAspect && r.z > 0.0f && r.w > 0.0f && area.size.x > 0.0f &&
            area.size.y > 0.0f) {
            // Shrinks one side and keeps the centre: a square sprite in a 300 x 100 area draws at
            // 100 x 100 with 100 free on each side.
            const float spriteAspect = r.z / r.w;
            glm::vec2 fitted = area.size;
            if (area.size.x / area.size.y > spriteAspect)
                fitted.x = area.size.y * spriteAspect;
            else
                fitted.y = area.size.x / spriteAspect;
            area = {area.Center() - fitted * 0.5f, fitted};
        }
        quad.texture = m_sprite->texture;
    }
    const Rect2D onScreen = ScreenBounds(context.placement.toScreen, area);
    // An area that collapses to nothing on screen adds no quad.
    if (onScreen.size.x <= 0.0f || onScreen.size.y <= 0.0f) return;
    quad.min = onScreen.min;
    quad.max = onScreen.Max();
    list.Add(std::move(quad));
}

}  // namespace engine
