// Cost of the physics: one fixed step of a busy scene, and one whole drop of a piece.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

class FreezeOnTouch : public Component, public ContactListener {
public:
    bool touched = false;
    void OnFirstContact(Collider&) override {
        touched = true;
        GetComponent<Rigidbody>()->m_constraints = RigidbodyConstraints::FreezeAll;
    }
};

GameObject& Box(World& world, std::string name, glm::vec3 position, glm::vec3 size) {
    GameObject& go = world.CreateObject(std::move(name));
    go.GetTransform().SetLocalPosition(position);
    go.GetTransform().SetLocalScale(size);
    go.AddComponent<BoxCollider>();
    return go;
}

// 60 colliders without bodies (a ground and a field of blocks) and 30 free bodies
// falling onto them and onto each other, stepped into a busy state first.
void BM_PhysicsStep30Bodies60Colliders(benchmark::State& state) {
    World world;
    Box(world, "ground", {0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 59; ++i)
        Box(world, "block" + std::to_string(i),
            {-15.0f + 3.0f * (i % 10), 0.5f, -10.0f + 4.0f * (i / 10)}, {1, 1, 1});
    for (int i = 0; i < 30; ++i) {
        GameObject& go = Box(
            world, "body" + std::to_string(i),
            {-14.0f + 3.0f * (i % 10), 3.0f + 1.5f * (i / 10), -10.0f + 4.0f * (i % 6)}, {1, 1, 1});
        go.AddComponent<Rigidbody>();
        go.AddComponent<FreezeOnTouch>().touched = true;
    }
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f);
    uint64_t before = physics.StepCount();
    for (auto _ : state) world.Step(PhysicsWorld::kFixedStep);
    state.counters["steps"] = static_cast<double>(physics.StepCount() - before);
}
BENCHMARK(BM_PhysicsStep30Bodies60Colliders)->Unit(benchmark::kMicrosecond);

// A world with a ground and a wall, a piece dropped from 3 m beside the wall, stepped at
// 60 Hz until its first touch froze it (about 0.7 s of play).
void BM_PhysicsWholeDrop(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
        Box(world, "wall", {1.5f, 0.5f, 0}, {1, 1, 1});
        GameObject& piece = Box(world, "piece", {0.5f, 3.0f, 0}, {1, 1, 1});
        piece.AddComponent<Rigidbody>().m_constraints = RigidbodyConstraints::FreezeRotation;
        auto& listener = piece.AddComponent<FreezeOnTouch>();
        int frames = 0;
        while (!listener.touched && frames < 600) world.Step(1.0f / 60.0f), ++frames;
        benchmark::DoNotOptimize(piece.GetTransform().Position());
        state.counters["frames"] = frames;
    }
}
BENCHMARK(BM_PhysicsWholeDrop)->Unit(benchmark::kMicrosecond);

}  // namespace
