/*
 * Moves the object back and forth along a line of points at even speed. RunPath starts a routine
 * that turns time into a fraction of the path, and GetPositionByPercent turns that into a place
 * using the running lengths that Length stores on first use.
 */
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

engine::Routine XItemPath::CrontabRun() {
    int pass = 0;
    float inPass = 0.0f;
    while (true) {
        float total = m_totalTime;
        if (inPass >= total) {
            ++pass;
            inPass = 0.0f;  // the overrun of the previous pass is dropped
        }
        inPass += engine::Time::Current().DeltaTime();
        float p = std::clamp(inPass / total, 0.0f, 1.0f);
        // Odd passes run from the end back to the start.
        if (pass % 2 == 1) p = 1.0f - p;
        // Flipped for paths that lead towards smaller x, so it is 0 at the end with the smaller x.
        // The position below still needs the unflipped p.
        m_percent = IsBackwardMove() ? 1.0f - p : p;
        GetTransform().SetLocalPosition(GetPositionByPercent(p));
        co_await engine::NextFrame{};
    }
}
