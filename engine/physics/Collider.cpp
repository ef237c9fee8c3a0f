/*
 * Tells the physics world to choose its object's shape again whenever a collider is enabled or
 * disabled.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

void Collider::OnEnable() {
    GetWorld().GetSystem<PhysicsWorld>().MarkChanged(GetGameObject());
}

void Collider::OnDisable() {
    // Only looked up, so that disabling never creates a physics world.
    if (auto* physics = GetWorld().FindSystem<PhysicsWorld>())
        physics->MarkChanged(GetGameObject());
}

}  // namespace engine
