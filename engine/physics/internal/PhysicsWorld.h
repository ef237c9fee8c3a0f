#pragma once
// The physics of one world: rigid bodies and box colliders simulated at a fixed step,
// and the first-touch reports of Rigidbody contacts (see ContactListener).
//
// Each frame the world's step feeds an accumulator and runs as many fixed steps as fit,
// at most kMaxStepsPerFrame (the rest of a long frame is dropped rather than caught up).
// Colliders without a body, kinematic bodies and bodies frozen on every axis follow
// their transforms: at the start of each frame's steps they are put where their objects
// are. Free bodies write their pose back to their transforms after every step; moving
// one's transform (or its parent) puts the body there. Such moves are teleports and give
// no velocity.
//
// A touch is real contact: a point deeper than kTouchDepth, or a point at zero distance
// or less that carried load in the step (a body resting on, or pressed against, a face).
// Near misses and flush faces sliding past each other are not touches.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/World.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld : public WorldSystem {
public:
    // 1/240 s: a falling piece is seen touching one step after it overlaps, so the step
    // bounds how deep the overlap is when first-touch decisions are made (under 3 cm at
    // the game's drop speeds); 60 and 120 Hz frames are whole numbers of steps.
    static constexpr float kFixedStep = 1.0f / 240.0f;
    static constexpr int kMaxStepsPerFrame = 10;
    static constexpr float kTouchDepth = 1e-4f;
    // Contact manifolds and collision algorithms made ready with each world. Bullet's own
    // default (4096 of each, megabytes cleared up front) costs more than a whole level's
    // play, and tools make a world per play; a level has a few dozen colliders and a handful
    // of falling pieces. Past this many, Bullet allocates more as it needs them.
    static constexpr int kContactPoolSize = 64;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Physics moves bodies before the frame's updates and systems see them.
    int Order() const override { return -100; }
    void BeforeUpdate(float deltaTime) override;

    glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);

    // Fixed steps run so far.
    uint64_t StepCount() const;
    // Bodies and colliders in the simulation, after applying pending registrations.
    int ObjectCount();
    // Follow-objects that Bullet moves as kinematic bodies: those whose objects moved within
    // the last frames. The others are static bodies, which the steps leave alone.
    int KinematicCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    // A collider or body on this object was enabled, disabled or destroyed.
    void MarkChanged(GameObject& object);
    glm::vec3 VelocityOf(const Rigidbody& body) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
