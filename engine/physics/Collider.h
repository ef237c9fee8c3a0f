#pragma once
// Base of the collision shapes (BoxCollider). A collider on an object with a Rigidbody is
// that body's shape; without one it follows its object's transform every physics step
// (moving ones too). Only enabled colliders on objects active in the hierarchy collide.

#include "engine/core/Component.h"

namespace engine {

class Collider : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
