/*
 * Repeats physics scenes from a fresh World and demands exactly equal results, without tolerances.
 * One test feeds the same list of frame times to a tumbling pile twice and compares the touches
 * and the raw bits of the poses. The other drops a piece beside a wall at several frame rates and
 * compares each result with a 60 Hz reference. Helpers prepare the lists of frame times, and the
 * scene runners step through them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "tests/engine/PhysicsTestScene.h"

using namespace engine;
using namespace physics_test;

namespace {

// Draws frame times between 5 and 40 milliseconds. The generator is seeded, so equal arguments
// give an equal list.
std::vector<float> JitteredSteps(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> dt(1.0f / 200.0f, 1.0f / 25.0f);
    std::vector<float> steps(count);
    for (float& s : steps) s = dt(random);
    return steps;
}

std::vector<float> SteadySteps(float rate, float seconds) {
    // Adding 0.5 before the cast rounds to the nearest count, so 2 seconds at 144 Hz give 288
    // frames even if the product came out slightly below that.
    return std::vector<float>(static_cast<size_t>(seconds * rate + 0.5f), 1.0f / rate);
}

// Every touch as "step piece>collider", and every piece's pose as raw bits.
class SharedLog : public Component, public ContactListener {
public:
    explicit SharedLog(std::vector<std::string>& log) : m_log(log) {}
    void OnFirstContact(Collider& c) override {
        // The step number makes two logs differ even when the same touches happen in the same
        // order but on different steps.
        m_log.push_back(std::to_string(GetWorld().GetSystem<PhysicsWorld>().StepCount()) + " " +
                        GetGameObject().Name() + ">" + c.GetGameObject().Name());
    }

private:
    std::vector<std::string>& m_log;
};

struct Outcome {
    std::vector<std::string> touches;
    // Seven values per piece, three for position and four for rotation, so eight pieces give 56
    // entries.
    std::vector<uint32_t> poseBits;
};

// Eight tumbling boxes of several sizes dropped onto each other, walls and a ground.
Outcome RunPile(const std::vector<float>& steps) {
    // Declared before world, so it outlives the SharedLog components that hold a reference to its
    // touches.
    Outcome out;
    World world;
    Box(world, "ground", {0, -0.5f, 0}, {12, 1, 6});
    Box(world, "wallL", {-3.0f, 1.0f, 0}, {1, 2, 6});
    Box(world, "wallR", {3.0f, 0.5f, 0}, {1, 1, 6});
    std::vector<Transform*> pieces;
    for (int i = 0; i < 8; ++i) {
        float f = static_cast<float>(i);
        // Pieces are staggered so that they fall onto one another: piece 0 starts at (-2, 1.5, 0)
        // and piece 7 at (1.85, 7.8, 0.7). The widths cycle through 0.6, 0.7 and 0.8.
        GameObject& go =
            Box(world, "p" + std::to_string(i), {-2.0f + 0.55f * f, 1.5f + 0.9f * f, 0.1f * f},
                {0.6f + 0.1f * (i % 3), 0.5f, 0.8f});
        go.GetTransform().SetRotation(
            glm::angleAxis(0.3f * f, glm::normalize(glm::vec3(1, 2, 0.5f))));
        go.AddComponent<Rigidbody>().m_mass = 1.0f + f;
        go.AddComponent<SharedLog>(out.touches);
        pieces.push_back(&go.GetTransform());
    }
    for (float dt : steps) world.Step(dt);
    for (Transform* t : pieces) {
        glm::vec3 p = t->Position();
        glm::quat r = t->Rotation();
        // Bits are stricter than float comparison, which treats 0 and -0 as equal.
        for (float v : {p.x, p.y, p.z, r.w, r.x, r.y, r.z})
            out.poseBits.push_back(std::bit_cast<uint32_t>(v));
    }
    return out;
}

TEST(PhysicsDeterminism, SameFrameStepsGiveTheSameTouchesAndPosesBitForBit) {
    std::vector<float> steps = JitteredSteps(150, 7);
    Outcome a = RunPile(steps);
    Outcome b = RunPile(steps);
    EXPECT_GT(a.touches.size(), 10u);  // the pile really collides
    EXPECT_EQ(a.touches, b.touches);
    EXPECT_EQ(a.poseBits, b.poseBits);
}

struct Drop {
    std::string touched;
    glm::vec3 position;
};

Drop DropBesideWall(float x, const std::vector<float>& steps) {
    World world;
    Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    Box(world, "wall", {1.5f, 0.5f, 0}, {1, 1, 1});
    TouchRecorder& piece = Piece(world, "piece", {x, 3.0f, 0});
    for (float dt : steps) world.Step(dt);
    // The piece belongs to world, so its results are returned by value before world is destroyed.
    return {piece.First(), piece.GetTransform().Position()};
}

TEST(PhysicsDeterminism, ADropEndsTheSameAtEveryFrameRate) {
    // The runs need not last equally long, only long enough for the piece to land and stop.
    // Falling 2.5 units to the ground takes about 0.7 seconds, and the jittered list averages
    // about 2.25 seconds in total.
    const std::vector<std::pair<const char*, std::vector<float>>> rates = {
        {"30 Hz", SteadySteps(30, 2)},
        {"120 Hz", SteadySteps(120, 2)},
        {"144 Hz", SteadySteps(144, 2)},
        {"jittered", JitteredSteps(100, 3)}};
    // The wall's left face is at x = 1 and the piece is one unit wide, so 0.5 is flush with it,
    // 0.49 leaves a gap of 0.01, 0.6 and 0.505 overlap it, and -3 is well clear.
    for (float x : {0.5f, 0.49f, 0.6f, 0.505f, -3.0f}) {
        Drop reference = DropBesideWall(x, SteadySteps(60, 2));
        // Without this check, runs in which nothing was touched could agree with each other and
        // pass.
        ASSERT_NE(reference.touched, "<nothing>");
        for (const auto& [name, steps] : rates) {
            Drop drop = DropBesideWall(x, steps);
            EXPECT_EQ(drop.touched, reference.touched) << "x = " << x << " at " << name;
            EXPECT_EQ(drop.position, reference.position) << "x = " << x << " at " << name;
        }
    }
}

}  // namespace
