/*
 * Computes the tinted, group-faded colour and the screen bounds of a graphic, both without
 * changing any state.
 */
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Graphic);

void Graphic::Reflect(TypeBuilder<Graphic>& type) {
    type.Field("m_color", &Graphic::m_color).Field("m_raycastTarget", &Graphic::m_raycastTarget);
}

glm::vec4 Graphic::DrawColor(float groupAlpha) const {
    glm::vec4 c = m_color * m_stateTint;
    c.a *= groupAlpha;
    return c;
}

Rect2D ScreenBounds(const glm::mat4& toScreen, const Rect2D& local) {
    const glm::vec2 corners[4] = {
        local.min, {local.min.x, local.Max().y}, local.Max(), {local.Max().x, local.min.y}};
    // The first corner replaces these zeros, so the origin never enters the bounds. All four
    // corners are needed because a rotation can make any one extreme.
    glm::vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p(toScreen * glm::vec4(corners[i], 0.0f, 1.0f));
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return {lo, hi - lo};
}

}  // namespace engine
