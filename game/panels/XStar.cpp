/*
 * Puts a star into a steady look at a given size, and optionally a given place, and plays its
 * flash on request.
 */
#include "game/panels/XStar.h"

#include "engine/core/GameObject.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XStar);

void XStar::Reflect(engine::TypeBuilder<XStar>& type) {
    type.Field("m_star", &XStar::m_star)
        .Required("m_starLight", &XStar::m_starLight, "the star's glow Image")
        .Field("m_maxAlpha", &XStar::m_maxAlpha)
        .Required("m_animation", &XStar::m_animation, "the star's Animation");
}

void XStar::Open(float sizePercent) {
    if (m_animation) m_animation->Stop();
    if (m_starLight) {
        // The glow supplies the colour for both pictures; without it m_star keeps its own.
        glm::vec4 color = m_starLight->Color();
        color.a = m_maxAlpha;
        m_starLight->SetColor(color);
        if (m_star) m_star->SetColor(color);
    }
    // The value is a plain scale factor despite its name: 0.5 shows the star at half size.
    GetGameObject().GetTransform().SetLocalScale({sizePercent, sizePercent, sizePercent});
}

void XStar::Open(glm::vec3 point, float sizePercent) {
    GetGameObject().GetTransform().SetLocalPosition(point);
    Open(sizePercent);
}

void XStar::RunFlash() {
    if (!m_animation) return;
    m_animation->Play();
}
