#include "game/play/XItemPath.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(XItemPath);

void XItemPath::Reflect(engine::TypeBuilder<XItemPath>& type) {
    type.Field("m_paths", &XItemPath::m_paths).Field("m_totalTime", &XItemPath::m_totalTime);
}

float XItemPath::Length() {
    // Built once, so the points must be final before the first call. Entry i is the distance from
    // the start to point i.
    if (m_totalLengths.empty()) {
        if (m_paths.empty())
            throw std::logic_error("the path of \"" + GetGameObject().Name() +
                                   "\" has no points; give it at least one");
        m_totalLengths.assign(m_paths.size(), 0.0f);
        for (size_t i = 1; i < m_paths.size(); ++i)
            m_totalLengths[i] = m_totalLengths[i - 1] + glm::distance(m_paths[i - 1], m_paths[i]);
    }
    return m_totalLengths.back();
}

bool XItemPath::IsBackwardMove() const {
    return !m_paths.empty() && m_paths.front().x > m_paths.back().x;
}

glm::vec3 XItemPath::GetPositionByPercent(float percent) {
    float target = Length() * percent;
    // The first index at or beyond the target, so a zero-length segment is never interpolated.
    size_t i = 0;
    while (i < m_totalLengths.size() && m_totalLengths[i] < target) ++i;
    // Rounding or a percent above 1 can put the target past the end; the last point is used then.
    if (i == m_totalLengths.size()) i = m_totalLengths.size() - 1;
    if (i == 0) return m_paths[0];
    // With lengths 0, 1 and 4, percent 0.5 gives target 2, so i is 2 and t is 1/3.
    float t = (target - m_totalLengths[i - 1]) / (m_totalLengths[i] - m_totalLengths[i - 1]);
    t = std::clamp(t, 0.0f, 1.0f);
    return m_paths[i - 1] + (m_paths[i] - m_paths[i - 1]) * t;
}

void XItemPath::RunPath() {
    StartRoutine(CrontabRun());
}

void XItemPath::StopPath() {
    StopAllRoutines();
}

float XItemPath::Clock::Advance(float total, float step) {
    if (inPass >= total) {
        ++pass;
        inPass = 0.0f;  // the overrun of the previous pass is dropped
    }
    inPass += step;
    float p = std::clamp(inPass / total, 0.0f, 1.0f);
    return pass % 2 == 1 ? 1.0f - p : p;
}

int XItemPath::FramesPerPass(float totalTime, float step) {
    // Far past any level's pass; the float sum of 1/60 s stops growing near 2^19 s anyway.
    constexpr int kLongest = 1 << 22;
    if (!(step > 0.0f)) return 0;
    Clock clock;
    for (int frames = 1; frames <= kLongest; ++frames) {
        clock.Advance(totalTime, step);
        if (clock.inPass >= totalTime) return frames;
    }
    return 0;
}

int XItemPath::PeriodFrames(float step) {
    const int pass = FramesPerPass(m_totalTime, step);
    if (pass <= 0 || m_paths.empty()) return 0;
    // Out and back; a path whose way back retraces its way out in the same steps, or one
    // that never moves, repeats sooner. Checked on the positions themselves, up to a size
    // that keeps this quick (longer cycles are taken whole).
    const int cycle = 2 * pass;
    if (cycle > 1 << 16) return cycle;
    std::vector<glm::vec3> at(static_cast<size_t>(cycle));
    Clock clock;
    for (glm::vec3& p : at) p = GetPositionByPercent(clock.Advance(m_totalTime, step));
    for (int d = 1; d < cycle; ++d) {
        if (cycle % d) continue;
        bool repeats = true;
        for (int i = 0; i < cycle && repeats; ++i) repeats = at[i] == at[(i + d) % cycle];
        if (repeats) return d;
    }
    return cycle;
}

engine::Routine XItemPath::CrontabRun() {
    Clock clock;
    while (true) {
        const float p = clock.Advance(m_totalTime, engine::Time::Current().DeltaTime());
        m_percent = IsBackwardMove() ? 1.0f - p : p;
        GetTransform().SetLocalPosition(GetPositionByPercent(p));
        co_await engine::NextFrame{};
    }
}
