#pragma once
// Frame time, real time and wall-clock time of one world.
//
// Frame time advances only by the steps given to World::Step, so tests that step a
// manual clock get exact, repeatable times. Real time comes from a Clock that tests
// replace with a ManualClock.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "engine/routine/RoutineClock.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start, never decreasing.
    virtual double Seconds() const = 0;
    // Local wall-clock time.
    virtual std::tm LocalTime() const;
};

class SteadyClock : public Clock {
public:
    double Seconds() const override;

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class ManualClock : public Clock {
public:
    double Seconds() const override { return m_seconds; }
    void Advance(double seconds) { m_seconds += seconds; }
    void Set(double seconds) { m_seconds = seconds; }
    std::tm LocalTime() const override { return m_localTime ? *m_localTime : Clock::LocalTime(); }
    void SetLocalTime(std::tm t) { m_localTime = std::make_unique<std::tm>(t); }

private:
    double m_seconds = 0.0;
    std::unique_ptr<std::tm> m_localTime;
};

class Time final : public RoutineClock {
public:
    Time();

    // The step of the current frame, in seconds.
    float DeltaTime() const { return m_deltaTime; }
    // Frame time since start-up: the sum of all steps so far.
    double FrameTime() const override { return m_frameTime; }
    // Frames stepped so far (1 during the first frame).
    uint64_t FrameCount() const override { return m_frameCount; }
    double RealtimeSinceStartup() const { return m_clock->Seconds() - m_realStart; }
    std::tm LocalTime() const { return m_clock->LocalTime(); }
    // 0 leaves the rate to the platform (headless: as fast as it can).
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }

    // While held (the game is away: hidden, minimised, out of focus) frames are stepped by
    // nothing, so whatever moves with frame time waits where it was last shown. The first
    // frame after is stepped by one frame at the target rate (1/60 s when none is set) at
    // most, so nothing jumps by the time spent away.
    void SetHeld(bool held);
    bool IsHeld() const { return m_held; }

    // Replaces the real-time clock; real time restarts at 0.
    void SetClock(std::shared_ptr<Clock> clock);
    Clock& GetClock() const { return *m_clock; }

    // The frame's step is the one given, as holding allows (DeltaTime reads what it was).
    void BeginFrame(float deltaTime);

    // The current world's time.
    static Time& Current();

private:
    std::shared_ptr<Clock> m_clock;
    double m_realStart = 0.0;
    float m_deltaTime = 0.0f;
    double m_frameTime = 0.0;
    uint64_t m_frameCount = 0;
    int m_targetFrameRate = 0;
    bool m_held = false;
    bool m_released = false;  // the next frame is the first after a hold
};

}  // namespace engine
