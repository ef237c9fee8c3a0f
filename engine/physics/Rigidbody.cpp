/*
 * Keeps a body's settings and queued forces and leaves the simulation to PhysicsWorld. Turning the
 * component on or off reports its object through MarkChanged, and velocity is read back rather
 * than computed here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Rigidbody);

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& type) {
    type.Field("m_mass", &Rigidbody::m_mass)
        .Field("m_useGravity", &Rigidbody::m_useGravity)
        .Field("m_drag", &Rigidbody::m_drag)
        .Field("m_angularDrag", &Rigidbody::m_angularDrag)
        .Field("m_isKinematic", &Rigidbody::m_isKinematic)
        .Field("m_constraints", &Rigidbody::m_constraints);
}

Rigidbody& Rigidbody::FindOrAdd(GameObject& object) {
    if (auto* body = object.GetComponent<Rigidbody>()) return *body;
    return object.AddComponent<Rigidbody>();
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    m_pendingForces.push_back({force, false, mode});
}

void Rigidbody::AddRelativeForce(glm::vec3 force, ForceMode mode) {
    // Differs from AddForce only in the true flag; the vector is queued as given, not rotated
    // here.
    m_pendingForces.push_back({force, true, mode});
}

glm::vec3 Rigidbody::Velocity() const {
    // FindSystem, unlike GetSystem, creates nothing, so asking before physics exists gives zero.
    auto* physics = GetWorld().FindSystem<PhysicsWorld>();
    return physics ? physics->VelocityOf(*this) : glm::vec3(0.0f);
}

bool Rigidbody::HasTouched(const Collider& collider) const {
    return m_touched.Contains(collider.Life().get());
}

void Rigidbody::OnEnable() {
    GetWorld().GetSystem<PhysicsWorld>().MarkChanged(GetGameObject());
}

void Rigidbody::OnDisable() {
    // Without a physics system there is nothing to tell, so none is made for this.
    if (auto* physics = GetWorld().FindSystem<PhysicsWorld>())
        physics->MarkChanged(GetGameObject());
}

}  // namespace engine
