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

protected:
    void RunPath();
    void StopPath();
    engine::Routine CrontabRun();

private:
    std::vector<float> m_totalLengths;
    float m_percent = 0.0f;
};
