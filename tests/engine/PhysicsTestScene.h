#pragma once
// Small scenes for the physics tests: boxes, falling pieces and a recorder of touches.

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace physics_test {

using namespace engine;

// Records every first touch; optionally freezes the body on the first one and moves it
// under what it touched, as a landing piece does.
class TouchRecorder : public Component, public ContactListener {
public:
    std::vector<std::string> touched;
    std::vector<uint64_t> steps;
    bool freeze = true;
    bool reparent = false;

    void OnFirstContact(Collider& c) override {
        touched.push_back(c.GetGameObject().Name());
        steps.push_back(GetWorld().GetSystem<PhysicsWorld>().StepCount());
        if (touched.size() > 1 || !freeze) return;
        GetComponent<Rigidbody>()->m_constraints = RigidbodyConstraints::FreezeAll;
        if (reparent) GetTransform().SetParent(&c.GetTransform());
    }
    std::string First() const { return touched.empty() ? "<nothing>" : touched.front(); }
};

// A box collider sized by its object's scale, as the level's meshes are one unit wide.
inline GameObject& Box(World& world, std::string name, glm::vec3 position, glm::vec3 size,
                       Transform* parent = nullptr) {
    GameObject& go = world.CreateObject(std::move(name), parent);
    go.GetTransform().SetLocalPosition(position);
    go.GetTransform().SetLocalScale(size);
    go.AddComponent<BoxCollider>();
    return go;
}

inline TouchRecorder& Piece(World& world, std::string name, glm::vec3 position,
                            glm::vec3 size = glm::vec3(1.0f), Transform* parent = nullptr) {
    GameObject& go = Box(world, std::move(name), position, size, parent);
    Rigidbody& body = go.AddComponent<Rigidbody>();
    body.m_constraints = RigidbodyConstraints::FreezeRotation;
    body.m_angularDrag = 0.0f;
    return go.AddComponent<TouchRecorder>();
}

inline void RunFrames(World& world, int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
}

// Steps until the recorder heard a touch, for at most `maxFrames`.
inline bool RunUntilTouched(World& world, const TouchRecorder& piece, int maxFrames = 600,
                            float dt = 1.0f / 60.0f) {
    for (int i = 0; i < maxFrames && piece.touched.empty(); ++i) world.Step(dt);
    return !piece.touched.empty();
}

}  // namespace physics_test
