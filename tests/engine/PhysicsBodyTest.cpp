/*
 * Checks how rigid bodies fall, take forces, follow hand-made moves and come and go with their
 * components. A test builds its own World, sets up boxes and bodies, advances it by frames or by
 * single fixed steps, and then reads positions, velocities, touches or the object count. Physics
 * advances in whole fixed steps inside World::Step, so tests that need an exact number of steps
 * pass kStep, while the others run ordinary frames. Settings are plain fields on the body and are
 * changed after it is added but before the first step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <ostream>

#include "engine/core/Console.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "tests/engine/PhysicsTestScene.h"

using namespace engine;
using namespace physics_test;

namespace {

constexpr float kStep = PhysicsWorld::kFixedStep;

// A unit box with a Rigidbody left at its default settings, under which it falls freely. The
// collider comes from Box.
Rigidbody& Body(World& world, glm::vec3 position = glm::vec3(0.0f)) {
    GameObject& go = Box(world, "body", position, glm::vec3(1.0f));
    return go.AddComponent<Rigidbody>();
}

struct FallCase {
    // Also used as the suffix of the generated test name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    // A plain function pointer, so a case can pass only a lambda that captures nothing.
    void (*setUp)(Rigidbody&);
    bool falls;
};
// Listings and failures name the case instead of dumping its bytes.
void PrintTo(const FallCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsFallTest : public ::testing::TestWithParam<FallCase> {};

TEST_P(PhysicsFallTest, OneSecondOfFalling) {
    World world;
    Rigidbody& body = Body(world);
    GetParam().setUp(body);
    RunFrames(world, 60);
    float y = body.GetTransform().Position().y;
    if (GetParam().falls) {
        EXPECT_NEAR(y, -0.5f * 9.81f,
                    0.03f);  // fixed steps fall a little short of the exact 4.905 m
        // Constant acceleration adds the same amount on each step, so the speed has no shortfall
        // like that of the position and gets a tighter tolerance.
        EXPECT_NEAR(body.Velocity().y, -9.81f, 1e-3f);
    } else {
        // Compared exactly: a body that is held must not drift at all.
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PhysicsFallTest,
    ::testing::Values(
        FallCase{"Free", [](Rigidbody&) {}, true},
        FallCase{"HeavyFallsAlike", [](Rigidbody& b) { b.m_mass = 50.0f; }, true},
        FallCase{"NoGravity", [](Rigidbody& b) { b.m_useGravity = false; }, false},
        FallCase{"HeightFrozen",
                 [](Rigidbody& b) { b.m_constraints = RigidbodyConstraints::FreezePositionY; },
                 false},
        FallCase{"FrozenOnEveryAxis",
                 [](Rigidbody& b) { b.m_constraints = RigidbodyConstraints::FreezeAll; }, false},
        FallCase{"Kinematic", [](Rigidbody& b) { b.m_isKinematic = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsForces, ContinuousRelativeForceActsInTheBodysAxesOverOneStep) {
    World world;
    Rigidbody& body = Body(world);
    body.m_useGravity = false;
    body.m_mass = 2.0f;
    // A quarter turn about z: the body's x axis points up.
    body.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    // Keeps the body's axes from turning while the force acts, so its x axis goes on pointing up.
    body.m_constraints = RigidbodyConstraints::FreezeRotation;
    world.Step(kStep);  // the body joins the simulation
    body.AddRelativeForce({4.0f, 0, 0});
    // A frame shorter than a step runs no step: the force waits for the next one.
    world.Step(kStep * 0.5f);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    // The two half frames add up to one step. A force of 4 on a mass of 2 accelerates by 2, so
    // that step adds 2 * kStep, along world y because of the quarter turn.
    world.Step(kStep * 0.5f);
    glm::vec3 v = body.Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 4.0f / 2.0f * kStep, 1e-6f);
    // The force was used up by its one step: with no gravity and no further push the velocity must
    // stay exactly as it was.
    RunFrames(world, 10);
    EXPECT_EQ(body.Velocity(), v);
}

TEST(PhysicsForces, ImpulseChangesVelocityAtOnceAndDragBleedsItOff) {
    World world;
    Rigidbody& body = Body(world);
    body.m_useGravity = false;
    body.m_mass = 2.0f;
    body.m_drag = 1.0f;
    // An impulse is divided by the mass and not scaled by the step length: 3 / 2 gives 1.5 at
    // once.
    body.AddForce({0, 0, 3.0f}, ForceMode::Impulse);
    world.Step(kStep);
    EXPECT_NEAR(body.Velocity().z, 1.5f, 0.01f);
    RunFrames(world, 60);
    // Drag of 1 over about one second leaves a factor of e^-1, so 1.5 drops to roughly 0.55.
    EXPECT_NEAR(body.Velocity().z, 1.5f * std::exp(-1.0f), 0.01f);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndIsTouched) {
    World world;
    Rigidbody& platform = Body(world, {0, -10.0f, 0});
    platform.m_isKinematic = true;
    platform.GetTransform().SetLocalScale({4, 1, 4});
    TouchRecorder& piece = Piece(world, "piece", {0, 2.0f, 0});
    // Lets the platform enter the simulation at its low position first, so that the move below is
    // one the kinematic body has to follow.
    world.Step(1.0f / 60.0f);
    // The platform is one unit tall, so its top is now at y = 0 and a unit piece resting on it has
    // its centre at 0.5.
    platform.GetTransform().SetPosition({0, -0.5f, 0});
    ASSERT_TRUE(RunUntilTouched(world, piece));
    EXPECT_EQ(piece.First(), "body");
    EXPECT_NEAR(piece.GetTransform().Position().y, 0.5f, 1e-3f);
}

TEST(PhysicsBodies, MovingAFreeBodyByHandTeleportsIt) {
    World world;
    Rigidbody& body = Body(world);
    RunFrames(world, 10);
    body.GetTransform().SetPosition({5, 20, 0});
    // One step of falling follows the move: x is exactly the new value, and y ends just under 20.
    world.Step(kStep);
    glm::vec3 p = body.GetTransform().Position();
    EXPECT_EQ(p.x, 5.0f);
    EXPECT_LT(p.y, 20.0f);
    EXPECT_GT(p.y, 19.9f);
}

TEST(PhysicsBodies, BodiesComeAndGoWithTheirComponentsAndObjects) {
    World world;
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    GameObject& map = world.CreateObject("map");
    Box(world, "ground", {0, -0.5f, 0}, {4, 1, 4}, &map.GetTransform());
    GameObject& piece = Box(world, "piece", {0, 3, 0}, glm::vec3(1.0f), &map.GetTransform());
    // Colliders without a body count as physics objects too.
    EXPECT_EQ(physics.ObjectCount(), 2);

    // The collider becomes the shape of the body found or added on its object.
    Rigidbody& body = Rigidbody::FindOrAdd(piece);
    EXPECT_EQ(&Rigidbody::FindOrAdd(piece), &body);
    // Still two, since the body takes over the piece's collider and does not add an object beside
    // it.
    EXPECT_EQ(physics.ObjectCount(), 2);
    body.SetEnabled(false);
    RunFrames(world, 10);
    EXPECT_EQ(piece.GetTransform().Position().y, 3.0f);
    body.SetEnabled(true);
    RunFrames(world, 10);
    EXPECT_LT(piece.GetTransform().Position().y, 3.0f);

    Destroy(*piece.GetComponent<BoxCollider>());
    EXPECT_EQ(physics.ObjectCount(), 2);  // a body without a shape still falls
    // Both boxes are children of map, so they go with it. The count drops at once, without waiting
    // for a step, and the step after it must leave it at zero.
    Destroy(map);
    EXPECT_EQ(physics.ObjectCount(), 0);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(physics.ObjectCount(), 0);
}

TEST(PhysicsBodies, AGroundDestroyedBeforeTheTouchIsNotTouched) {
    World world;
    Box(world, "floor", {0, -5.5f, 0}, {20, 1, 4});
    GameObject& ground = Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    TouchRecorder& piece = Piece(world, "piece", {0, 2.0f, 0});
    // Long enough to get the piece falling but too short to reach the ground, as the next check
    // confirms. The ground is then removed from under a piece already on its way.
    RunFrames(world, 20);
    ASSERT_TRUE(piece.touched.empty());
    Destroy(ground);
    ASSERT_TRUE(RunUntilTouched(world, piece));
    EXPECT_EQ(piece.First(), "floor");
}

TEST(PhysicsBodies, BadSettingsAreReportedWithTheObjectsName) {
    World world;
    std::vector<std::string> errors;
    // The sink writes into errors by reference, so errors is declared first and outlives it. Other
    // log levels are ignored.
    ScopedConsoleSink sink([&errors](LogLevel level, const std::string& message, const Object*) {
        if (level == LogLevel::Error) errors.push_back(message);
    });
    GameObject& go = Box(world, "twin", glm::vec3(0.0f), glm::vec3(1.0f));
    // Box has already put one collider on the object, so this makes the second.
    go.AddComponent<BoxCollider>();
    go.AddComponent<Rigidbody>().m_mass = 0.0f;
    RunFrames(world, 3);
    ASSERT_EQ(errors.size(), 2u);  // each said once
    EXPECT_NE(errors[0].find("\"twin\" has 2 colliders"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"twin\" has mass 0"), std::string::npos) << errors[1];
    // Neither bad setting stops the simulation: the object still falls.
    EXPECT_LT(go.GetTransform().Position().y, 0.0f);
}

TEST(PhysicsBodies, TemplatesCanSetEveryPublicSetting) {
    // Lists the registered field names in registry order. The expectations compare whole vectors,
    // so a renamed, added or reordered field fails the test.
    auto fields = [](const char* type) {
        std::vector<std::string> names;
        for (const FieldInfo* f : TypeRegistry::Instance().Find(type)->AllFields())
            names.push_back(f->name);
        return names;
    };
    EXPECT_EQ(fields("BoxCollider"), (std::vector<std::string>{"m_center", "m_size"}));
    EXPECT_EQ(fields("Rigidbody"),
              (std::vector<std::string>{"m_mass", "m_useGravity", "m_drag", "m_angularDrag",
                                        "m_isKinematic", "m_constraints"}));
}

TEST(PhysicsBodies, ColliderCentreAndSizeFollowTheObjectsScale) {
    World world;
    Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    // Scaled, the box is one unit tall with its centre half a unit above the origin: it
    // spans the origin to one unit above, so it comes to rest with its origin on the ground.
    GameObject& go = world.CreateObject("tall");
    go.GetTransform().SetLocalPosition({0, 3, 0});
    go.GetTransform().SetLocalScale({1, 2, 1});
    auto& box = go.AddComponent<BoxCollider>();
    // The object's y scale of 2 applies to both values: the centre rises to 2 * 0.25 = 0.5 and the
    // height becomes 2 * 0.5 = 1.
    box.m_center = {0, 0.25f, 0};
    box.m_size = {1, 0.5f, 1};
    go.AddComponent<Rigidbody>().m_constraints = RigidbodyConstraints::FreezeRotation;
    auto& recorder = go.AddComponent<TouchRecorder>();
    ASSERT_TRUE(RunUntilTouched(world, recorder));
    EXPECT_NEAR(go.GetTransform().Position().y, 0.0f, 1e-3f);
}

}  // namespace
