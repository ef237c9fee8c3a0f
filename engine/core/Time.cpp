/*
 * Advances frame time by the steps given to BeginFrame and reads real time from a replaceable
 * Clock.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

std::tm Clock::LocalTime() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

double SteadyClock::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

Time::Time() : m_clock(std::make_shared<SteadyClock>()) {
    m_realStart = m_clock->Seconds();
}

void Time::SetClock(std::shared_ptr<Clock> clock) {
    m_clock = std::move(clock);
    m_realStart = m_clock->Seconds();
}

void Time::SetHeld(bool held) {
    // Without this return, SetHeld(false) on a game that was not held would cap its next ordinary
    // frame.
    if (held == m_held) return;
    m_held = held;
    m_released = !held;
}

void Time::BeginFrame(float deltaTime) {
    if (m_held) {
        deltaTime = 0.0f;
    } else if (m_released) {
        m_released = false;
        const float oneFrame = 1.0f / float(m_targetFrameRate > 0 ? m_targetFrameRate : 60);
        // At a target rate of 30, a 5 s step after a hold becomes 1/30 s; a shorter step is kept.
        deltaTime = std::min(deltaTime, oneFrame);
    }
    m_deltaTime = deltaTime;
    m_frameTime += deltaTime;
    ++m_frameCount;
}

Time& Time::Current() {
    return World::Current().GetTime();
}

}  // namespace engine
