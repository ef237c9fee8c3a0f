#pragma once
// Collision shapes. A collider on an object with a Rigidbody is that body's shape;
// without one it follows its object's transform every physics step (moving ones too).
// Only enabled colliders on objects active in the hierarchy collide.

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Collider : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

// A box in the object's local frame: it follows the object's world position, rotation
// and scale.
class BoxCollider : public Collider {
public:
    static void Reflect(TypeBuilder<BoxCollider>& type);

    glm::vec3 m_center{0.0f};
    glm::vec3 m_size{1.0f};
};

}  // namespace engine
