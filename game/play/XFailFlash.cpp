/*
 * Drives the `_IsFail` value of the object's material from the time since the component began
 * updating, then switches itself off.
 */
#include "game/play/XFailFlash.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

ENGINE_REGISTER_COMPONENT(XFailFlash);

void XFailFlash::Reflect(engine::TypeBuilder<XFailFlash>& type) {
    type.Field("m_time", &XFailFlash::m_time).Field("m_pulses", &XFailFlash::m_pulses);
}

float XFailFlash::ShadeAt(float seconds) const {
    // Also keeps a zero m_time out of the division below. With 0.8 s and 3 pulses the first dip,
    // 0.35, comes at about 0.13 s.
    if (m_time <= 0.0f || seconds >= m_time || m_pulses <= 0) return 1.0f;
    // Between full and a third of the shade, starting and ending at full.
    const float phase = seconds / m_time * float(m_pulses) * std::numbers::pi_v<float>;
    return 1.0f - 0.65f * std::fabs(std::sin(phase));
}

void XFailFlash::Update() {
    m_elapsed += engine::Time::Current().DeltaTime();
    if (auto* renderer = GetComponent<engine::MeshRenderer>())
        renderer->GetMaterial().SetFloat("_IsFail", ShadeAt(m_elapsed));
    // Disabled only after the shade is written, so the last value left on the material is 1.
    if (m_elapsed >= m_time) SetEnabled(false);
}
