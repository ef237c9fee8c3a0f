#include "game/play/XCircle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/log/XLog.h"

ENGINE_REGISTER_COMPONENT(XCircle);

namespace {
constexpr float kStartScale = 0.3f;
// The same slack the engine gives waits in seconds, so that a duration summed from
// frame steps ends on the frame that reaches it rather than one frame later.
constexpr float kTimeSlack = 1e-4f;
}  // namespace

void XCircle::Reflect(engine::TypeBuilder<XCircle>& type) {
    type.Field("m_invalidColor", &XCircle::m_invalidColor)
        .Field("m_timeDelta", &XCircle::m_timeDelta);
}

void XCircle::Awake() {
    m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    if (!m_image) {
        Corvel::XLog::Error(
            this, "{0}",
            "XCircle on \"" + GetGameObject().Name() +
                "\" has no Image on its object: add one, or the ring shows no colour.");
    }
}

void XCircle::Open(glm::vec3 localPosition, bool isValid) {
    GetGameObject().SetActive(true);
    GetTransform().SetLocalPosition(localPosition);
    if (m_image) m_image->SetColor(isValid ? glm::vec4(1.0f) : m_invalidColor);
    // A second routine beside the first would let the older one hide the ring early.
    StopRoutine(m_run);
    m_shown = true;
    m_run = StartRoutine(CrontabRun());
}

void XCircle::OnDisable() {
    // Hidden from above mid-animation (the panel or the tutorial closing), the ring would
    // otherwise come back half-grown when its parent shows again.
    if (!m_shown) return;
    m_shown = false;
    GetGameObject().SetActive(false);
}

engine::Routine XCircle::CrontabRun() {
    float t = 0.0f;
    while (true) {
        if (t + kTimeSlack >= m_timeDelta) {
            m_shown = false;
            GetGameObject().SetActive(false);
            co_return;
        }
        float progress = t / m_timeDelta;
        float s = kStartScale + (1.0f - kStartScale) * progress;
        GetTransform().SetLocalScale({s, s, s});
        SetAlpha(1.0f - progress);
        t += GetWorld().GetTime().DeltaTime();
        co_await engine::NextFrame{};
    }
}

void XCircle::SetAlpha(float alpha) {
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(alpha);
    } else if (m_image) {
        m_image->SetAlpha(alpha);
    }
}
