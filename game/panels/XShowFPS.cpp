/*
 * Counts Update calls, turns them into an average rate once more than m_updateInterval seconds
 * have passed, and draws the latest text on every update. Until the first interval ends, the label
 * has no number.
 */
#include "game/panels/XShowFPS.h"

#include <cstdio>

#include "engine/core/Time.h"
#include "engine/ui/ImmediateGui.h"

ENGINE_REGISTER_COMPONENT(XShowFPS);

namespace {
float Now() {
    return static_cast<float>(engine::Time::Current().RealtimeSinceStartup());
}
}  // namespace

void XShowFPS::Reflect(engine::TypeBuilder<XShowFPS>& type) {
    type.Field("m_updateInterval", &XShowFPS::m_updateInterval);
}

void XShowFPS::Start() {
    m_lastInterval = Now();
    m_frames = 0;
}

void XShowFPS::Update() {
    ++m_frames;
    const float now = Now();
    if (now > m_lastInterval + m_updateInterval) {
        // Divides by the time that really passed, not by the interval: 31 frames in 0.52 seconds
        // give 59.62.
        const float rate = static_cast<float>(m_frames) / (now - m_lastInterval);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", rate);
        m_frameFps = text;
        m_frames = 0;
        m_lastInterval = now;
    }
    OnGUI();
}

void XShowFPS::OnGUI() {
    engine::GuiStyle style;
    style.background = false;
    style.textColor = {1.0f, 0.0f, 0.0f, 1.0f};
    style.fontSize = 40;
    engine::ImmediateGui::Current().Label("FPS : " + m_frameFps, style);
}
