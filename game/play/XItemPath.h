#pragma once
// Moves its object back and forth along a polyline, one pass per m_totalTime seconds.
// The points are in the parent's frame: the motion writes the local position.

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XItemPath : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XItemPath>& type);

    std::vector<glm::vec3> m_paths;
    float m_totalTime = 5.0f;

    // Progress from the path's left end, 0 to 1.
    float Percent() const { return m_percent; }
    // Total polyline length; the cumulative lengths are built once, on first use.
    float Length();
    // The first point's x lies right of the last point's: the path runs right to left.
    bool IsBackwardMove() const;
    // The point at that fraction of the total length.
    glm::vec3 GetPositionByPercent(float percent);

    // The frames one pass lasts when every frame advances the motion by `step` seconds. The
    // motion sums its steps in float and turns once the sum reaches the pass time, so a pass
    // often lasts a frame more than totalTime / step (a 2 s pass at 60 fps: 121 frames).
    // 0 when the pass never ends: the sum stops growing before it reaches the time.
    static int FramesPerPass(float totalTime, float step);
    // The frames after which the motion at that step repeats exactly: the least P with the
    // same position at every frame f and f + P; 0 when it never repeats.
    int PeriodFrames(float step);

protected:
    void RunPath();
    void StopPath();
    engine::Routine CrontabRun();

private:
    // Where the motion is: which pass and how far into it. Advance moves it on one frame
    // and returns the progress along the path, the one rule the routine and the period
    // counts share.
    struct Clock {
        int pass = 0;
        float inPass = 0.0f;
        float Advance(float total, float step);
    };

    std::vector<float> m_totalLengths;
    float m_percent = 0.0f;
};
