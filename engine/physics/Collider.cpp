#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    type.Field("m_center", &BoxCollider::m_center).Field("m_size", &BoxCollider::m_size);
}

void Collider::OnEnable() {
    GetWorld().GetSystem<PhysicsWorld>().MarkChanged(GetGameObject());
}

void Collider::OnDisable() {
    if (auto* physics = GetWorld().FindSystem<PhysicsWorld>())
        physics->MarkChanged(GetGameObject());
}

}  // namespace engine
