/*
 * Runs one endless routine that turns elapsed time into an opacity and reverses at the end of each
 * leg. The leg length, faint end and target are read anew each frame; m_initDirection counts only
 * at the start.
 */
#include "game/panels/XTweenAlpha.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/log/XLog.h"
#include "game/panels/GraphicExtension.h"

ENGINE_REGISTER_COMPONENT(XTweenAlpha);

void XTweenAlpha::Reflect(engine::TypeBuilder<XTweenAlpha>& type) {
    type.Required("m_eventObject", &XTweenAlpha::m_eventObject, "the image or text to fade")
        .Field("m_timeDelth", &XTweenAlpha::m_timeDelth)
        .Field("m_initDirection", &XTweenAlpha::m_initDirection)
        .Field("m_minAlpha", &XTweenAlpha::m_minAlpha);
}

void XTweenAlpha::Start() {
    StartRoutine(CrontabTween());
}

engine::Routine XTweenAlpha::CrontabTween() {
    bool fadingOut = m_initDirection;
    float elapsed = 0.0f;
    while (true) {
        elapsed += engine::Time::Current().DeltaTime();
        // A length of zero or less counts as a finished leg, which avoids dividing by zero; the
        // element then jumps between both ends every frame.
        const float progress = m_timeDelth > 0.0f ? elapsed / m_timeDelth : 1.0f;
        const float alpha = fadingOut ? std::max(0.0f, 1.0f - progress) : std::min(1.0f, progress);
        const float low = std::clamp(m_minAlpha, 0.0f, 1.0f);
        // Maps 0 to 1 onto low to 1: with low 0.4 and alpha 0.5 the result is 0.7.
        GraphicExtension::SetAlpha(m_eventObject.Get(), low + (1.0f - low) * alpha);
        if (m_timeDelth <= elapsed) {
            fadingOut = !fadingOut;
            elapsed = 0.0f;
        }
        co_await engine::NextFrame{};
    }
}
