#include "engine/ui/Image.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);

void Image::Reflect(TypeBuilder<Image>& type) {
    type.Base<Graphic>()
        .Field("m_sprite", &Image::m_sprite)
        .Field("m_preserveAspect", &Image::m_preserveAspect);
}

void Image::SetNativeSize() {
    RectTransform* rt = GetRectTransform();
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
            quad.uv = {r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h};
        }
        if (m_preserveAspect && r.z > 0.0f && r.w > 0.0f && area.size.x > 0.0f &&
            area.size.y > 0.0f) {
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
    if (onScreen.size.x <= 0.0f || onScreen.size.y <= 0.0f) return;
    quad.min = onScreen.min;
    quad.max = onScreen.Max();
    list.Add(std::move(quad));
}

}  // namespace engine
