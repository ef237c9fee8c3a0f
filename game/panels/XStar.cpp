#include "game/panels/XStar.h"

#include "engine/core/GameObject.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XStar);

void XStar::Reflect(engine::TypeBuilder<XStar>& type) {
    type.Field("m_star", &XStar::m_star)
        .Field("m_starLight", &XStar::m_starLight)
        .Field("m_maxAlpha", &XStar::m_maxAlpha)
        .Field("m_animation", &XStar::m_animation);
}

void XStar::Open(float sizePercent) {
    if (m_animation) m_animation->Stop();
    if (m_starLight) {
        glm::vec4 color = m_starLight->Color();
        color.a = m_maxAlpha;
        m_starLight->SetColor(color);
        if (m_star) m_star->SetColor(color);
    } else {
        Corvel::XLog::Error(this, "{0}",
                            "XStar on \"" + GetGameObject().Name() +
                                "\" has no m_starLight, so its colour is left as it is; set "
                                "it to the star's glow image");
    }
    GetGameObject().GetTransform().SetLocalScale({sizePercent, sizePercent, sizePercent});
}

void XStar::Open(glm::vec3 point, float sizePercent) {
    GetGameObject().GetTransform().SetLocalPosition(point);
    Open(sizePercent);
}

void XStar::RunFlash() {
    if (!m_animation) {
        Corvel::XLog::Error(this, "{0}",
                            "XStar on \"" + GetGameObject().Name() +
                                "\" has no m_animation, so it cannot flash; set it to the "
                                "star's Animation");
        return;
    }
    m_animation->Play();
}
