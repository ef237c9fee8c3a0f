#pragma once
// A box in the object's local frame: it follows the object's world position, rotation
// and scale.

#include <glm/glm.hpp>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    static void Reflect(TypeBuilder<BoxCollider>& type);

    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

}  // namespace engine
