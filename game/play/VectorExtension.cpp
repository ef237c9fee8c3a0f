/*
 * Turns 2D vectors by an angle or into another vector's frame.
 */
#include "game/play/VectorExtension.h"

#include <cmath>

glm::vec2 VectorExtension::RotateWithRadians(glm::vec2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

glm::vec2 VectorExtension::Rotate(glm::vec2 v, glm::vec2 target) {
    float length = glm::length(target);
    // A target too short to have a direction gives (0, 0). For v (0, 2) and target (0, 5) the
    // result is (2, 0).
    glm::vec2 n = length > 0.00001f ? target / length : glm::vec2(0.0f);
    return {v.x * n.x + v.y * n.y, v.y * n.x - v.x * n.y};
}
