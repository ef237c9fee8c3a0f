#pragma once
// Small stateless vector helpers shared by the game's code.

#include <glm/glm.hpp>

class VectorExtension {
public:
    VectorExtension() = delete;

    static glm::vec2 ToVector2(glm::vec3 v) { return {v.x, v.y}; }
    static glm::vec3 ToVector3(glm::vec2 v) { return {v.x, v.y, 0.0f}; }
    // range is the closed interval [range.x, range.y].
    static bool ContainsPoint(glm::vec2 range, float position) {
        return range.x <= position && range.y >= position;
    }
    // Counter-clockwise.
    static glm::vec2 RotateWithRadians(glm::vec2 v, float radians);
    static glm::vec2 RotateWithDegree(glm::vec2 v, float degrees) {
        return RotateWithRadians(v, degrees * 0.017453292f);
    }
    // v expressed in the frame whose x axis points along target.
    static glm::vec2 Rotate(glm::vec2 v, glm::vec2 target);
};
