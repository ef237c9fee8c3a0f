// Cost of the physics: one fixed step of a scene whose bodies keep moving, and one whole
// drop of a piece.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorld.h"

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

// The baseline's scene in the engine: `staticCount` colliders without bodies in rows of
// ten, 1.5 m apart and 3 m below one another, and `dynamicCount` bodies that do not turn,
// dropped onto the top row from 3 m and dropped again every simulated second (put back
// with no velocity), so they keep falling, colliding and settling for as long as it runs;
// nothing freezes them. One iteration is one fixed step of the world. Compare it with
// `bare_bullet D S 240 SECONDS` (the same scene in Bullet alone at the same step).
glm::vec3 DropPoint(int i) {
    return {1.5f * float(i % 10) + 0.25f, 3.0f, 0.0f};
}

void BM_PhysicsStepMovingBodies(benchmark::State& state) {
    const int dynamicCount = static_cast<int>(state.range(0));
    const int staticCount = static_cast<int>(state.range(1));
    World world;
    for (int i = 0; i < staticCount; ++i)
        Box(world, "block" + std::to_string(i), {1.5f * float(i % 10), -3.0f * float(i / 10), 0},
            {1, 1, 1});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < dynamicCount; ++i) {
        auto& body = Box(world, "body" + std::to_string(i), DropPoint(i), {1, 1, 1})
                         .AddComponent<Rigidbody>();
        body.m_constraints = RigidbodyConstraints::FreezeRotation;
        bodies.push_back(&body);
    }
    const auto stepsPerSecond = static_cast<uint64_t>(std::lround(1.0f / PhysicsWorld::kFixedStep));
    uint64_t step = 0, drops = 0;
    for (auto _ : state) {
        if (step++ % stepsPerSecond == 0) {
            for (int i = 0; i < dynamicCount; ++i) {
                bodies[i]->GetTransform().SetPosition(DropPoint(i));
                bodies[i]->AddForce(-bodies[i]->Velocity() * bodies[i]->m_mass, ForceMode::Impulse);
            }
            ++drops;
        }
        world.Step(PhysicsWorld::kFixedStep);
    }
    state.counters["drops"] = static_cast<double>(drops);
}
// bench/compare_physics.sh runs these beside `bare_bullet D S 240 10`: the same ten simulated
// seconds, so both average over the same mix of fresh drops and settled piles (the first
// second, with every body dropped into the others at once, costs several times a later one).
BENCHMARK(BM_PhysicsStepMovingBodies)
    ->Args({3, 6})
    ->Args({30, 60})
    ->Args({300, 600})
    ->Iterations(2400)
    ->Unit(benchmark::kMicrosecond);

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
