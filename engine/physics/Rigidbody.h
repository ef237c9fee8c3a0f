#pragma once
// A body moved by the physics world. Its settings are public fields (templates set them)
// and take effect at the next physics step; changing them inside a contact callback
// takes effect before the step ends.
//
// A body frozen on every axis, or kinematic, no longer moves by itself: it follows its
// transform like a collider without a body, and hears of no further touches.

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/TouchedSet.h"

namespace engine {

class Collider;
class GameObject;

enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints wanted) {
    return (set & wanted) == wanted;
}

enum class ForceMode {
    Force,    // continuous: newtons, applied over the next physics step
    Impulse,  // at once: newton-seconds, applied at the next physics step
};

class Rigidbody : public Component {
public:
    static void Reflect(TypeBuilder<Rigidbody>& type);
    // The object's body, added when it has none.
    static Rigidbody& FindOrAdd(GameObject& object);

    float m_mass = 1.0f;  // kilograms, positive
    bool m_useGravity = true;
    // Velocity loss per second: v' = -drag * v.
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_isKinematic = false;
    RigidbodyConstraints m_constraints = RigidbodyConstraints::None;

    // Force in world axes.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    // Force in the body's own axes, turned with the body when it is applied.
    void AddRelativeForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

    // World-space velocity (zero before the body joins the simulation and while frozen).
    glm::vec3 Velocity() const;
    bool HasTouched(const Collider& collider) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    struct PendingForce {
        glm::vec3 force;
        bool relative;
        ForceMode mode;
    };
    std::vector<PendingForce> m_pendingForces;
    // Every collider this body has touched; each is reported once, and asking costs the same
    // however many it touched.
    TouchedSet m_touched;
};

}  // namespace engine
