#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "tests/engine/PhysicsTestScene.h"

using namespace engine;
using namespace physics_test;

namespace {

// A ground whose top is y = 0 and a unit wall on it whose left face is x = 1 and top y = 1.
struct WallScene {
    World world;
    GameObject& ground = Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    GameObject& wall = Box(world, "wall", {1.5f, 0.5f, 0}, {1, 1, 1});
};

struct DropCase {
    const char* name;
    float x;
    const char* firstTouch;
    float restY;  // centre height where the piece must stop
    float startY = 3.0f;
};
// Listings and failures name the case instead of dumping its bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsWallDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(PhysicsWallDropTest, FirstTouchAndFrozenPlace) {
    const DropCase& c = GetParam();
    WallScene scene;
    TouchRecorder& piece = Piece(scene.world, "piece", {c.x, c.startY, 0});
    ASSERT_TRUE(RunUntilTouched(scene.world, piece));
    EXPECT_EQ(piece.First(), c.firstTouch);

    Transform& t = piece.GetTransform();
    glm::vec3 landed = t.Position();
    EXPECT_EQ(landed.x, c.x);
    EXPECT_EQ(landed.z, 0.0f);
    // No visible sinking into what it touched, and no hovering either.
    EXPECT_NEAR(landed.y, c.restY, 1e-3f);

    // Frozen: it stays exactly there and hears of nothing more.
    RunFrames(scene.world, 60);
    EXPECT_EQ(t.Position(), landed);
    EXPECT_EQ(piece.touched.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, PhysicsWallDropTest,
    ::testing::Values(DropCase{"FlushAgainstWall", 0.5f, "ground", 0.5f},
                      DropCase{"OneCentimetreGap", 0.49f, "ground", 0.5f},
                      DropCase{"OverlapsWallTopBy10cm", 0.6f, "wall", 1.5f},
                      DropCase{"OverlapsWallTopBy5mm", 0.505f, "wall", 1.5f},
                      DropCase{"WellClear", -3.0f, "ground", 0.5f},
                      DropCase{"AlreadyRestingOnGround", -3.0f, "ground", 0.5f, 0.5f},
                      DropCase{"FromOneMillimetre", -3.0f, "ground", 0.5f, 0.501f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A ground whose top is y = 0, and a first piece frozen on it at x = 0 and moved under
// it, as a landed piece is.
struct PhysicsLandedNeighbour : ::testing::Test {
    PhysicsLandedNeighbour() {
        first.reparent = true;
        EXPECT_TRUE(RunUntilTouched(world, first));
        EXPECT_EQ(first.First(), "ground");
    }
    World world;
    GameObject& ground = Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    TouchRecorder& first = Piece(world, "first", {0, 2.0f, 0});
};

TEST_F(PhysicsLandedNeighbour, FlushBesideItLandsOnTheGroundOrItsSideAndFitsFlush) {
    ASSERT_EQ(&first.GetTransform().Parent()->GetGameObject(), &ground);
    TouchRecorder& second = Piece(world, "second", {1.0f, 3.0f, 0});
    ASSERT_TRUE(RunUntilTouched(world, second));
    glm::vec3 a = first.GetTransform().Position(), b = second.GetTransform().Position();
    if (second.First() == "first") {
        // A side touch lands only when the two are exactly side by side.
        EXPECT_EQ(std::abs(b.x - a.x), 1.0f);
    } else {
        EXPECT_EQ(second.First(), "ground");
    }
    EXPECT_EQ(b.x, 1.0f);
    EXPECT_NEAR(b.y, a.y, 1e-4f);
    EXPECT_EQ(first.touched.size(), 1u);
}

TEST_F(PhysicsLandedNeighbour, OverlappingItTouchesItsTop) {
    TouchRecorder& second = Piece(world, "second", {0.9f, 3.0f, 0});
    ASSERT_TRUE(RunUntilTouched(world, second));
    EXPECT_EQ(second.First(), "first");
    EXPECT_NEAR(second.GetTransform().Position().y, 1.5f, 1e-3f);
}

TEST_F(PhysicsLandedNeighbour, StaysPutAndCarriesAPieceThatRestsOnIt) {
    glm::vec3 landed = first.GetTransform().Position();
    TouchRecorder& loose = Piece(world, "loose", {0.2f, 3.0f, 0});
    loose.freeze = false;
    RunFrames(world, 120);
    EXPECT_EQ(loose.touched, std::vector<std::string>{"first"});
    EXPECT_NEAR(loose.GetTransform().Position().y, 1.5f, 5e-3f);
    EXPECT_NEAR(loose.GetComponent<Rigidbody>()->Velocity().y, 0.0f, 1e-3f);
    EXPECT_EQ(first.GetTransform().Position(), landed);
    EXPECT_EQ(first.touched.size(), 1u);
}

TEST(PhysicsSlidingGround, FrozenPieceRidesWithItsGroundAndHearsNothingNew) {
    World world;
    GameObject& map = world.CreateObject("map");
    Box(world, "ground", {0, -0.5f, 0}, {4, 1, 4}, &map.GetTransform());
    Box(world, "obstacle", {2.5f, 0.5f, 0}, {1, 1, 1}, &map.GetTransform());
    TouchRecorder& piece =
        Piece(world, "piece", {1.5f, 2.0f, 0}, glm::vec3(1.0f), &map.GetTransform());
    piece.reparent = true;
    ASSERT_TRUE(RunUntilTouched(world, piece));
    ASSERT_EQ(piece.First(), "ground");
    glm::vec3 local = piece.GetTransform().LocalPosition();

    Tween::MoveTo(map, {.position = {100, 0, 0}, .time = 0.3f, .ease = EaseType::EaseInExpo});
    RunFrames(world, 30);
    ASSERT_FALSE(Tween::IsMoving(map));
    world.Step(1.0f / 60.0f);  // colliders take the tween's last move at the next frame's steps
    EXPECT_EQ(piece.GetTransform().LocalPosition(), local);
    EXPECT_NEAR(piece.GetTransform().Position().x, 101.5f, 1e-4f);
    EXPECT_EQ(piece.touched.size(), 1u);

    // The moved colliders really are where their objects are: a piece dropped there lands.
    TouchRecorder& next = Piece(world, "next", {100.0f, 2.0f, 0});
    ASSERT_TRUE(RunUntilTouched(world, next));
    EXPECT_EQ(next.First(), "ground");
    EXPECT_NEAR(next.GetTransform().Position().y, 0.5f, 1e-3f);
}

TEST(PhysicsSlidingGround, APieceDroppedWhileItsMapSlidesInLandsOnItsGround) {
    World world;
    GameObject& map = world.CreateObject("map");
    Box(world, "ground", {0, -0.5f, 0}, {2, 1, 4}, &map.GetTransform());
    Box(world, "other", {3.0f, -0.5f, 0}, {2, 1, 4}, &map.GetTransform());
    GameObject& piece = Box(world, "piece", {0, 1.0f, 0}, glm::vec3(1.0f), &map.GetTransform());
    Tween::MoveFrom(map, {.position = {-100, 0, 0}, .time = 0.7f, .ease = EaseType::EaseOutExpo});
    RunFrames(world, 5);
    ASSERT_TRUE(Tween::IsMoving(map));
    Rigidbody::FindOrAdd(piece).m_constraints = RigidbodyConstraints::FreezeRotation;
    TouchRecorder& recorder = piece.AddComponent<TouchRecorder>();
    ASSERT_TRUE(RunUntilTouched(world, recorder));
    EXPECT_EQ(recorder.First(), "ground");
    EXPECT_NEAR(piece.GetTransform().LocalPosition().x, 0.0f, 1e-3f);
}

// Colliders that stand still are kept as static bodies until they first move; a moved one
// must be where its object is from that frame on, for pieces that meet it and for pieces
// that rested on it.
TEST(PhysicsStillCollider, OnceMovedItIsWhereItsObjectIs) {
    struct Case {
        const char* name;
        glm::vec3 moverFrom, moverTo;
        glm::vec3 pieceStart;
        int framesBeforeMove;
        std::vector<std::string> touched;
        float restY;
    };
    const std::vector<Case> cases = {
        // Across the whole scene, into the path of a falling piece.
        {"teleported into the path",
         {30, 0.5f, 0},
         {0, 0.5f, 0},
         {0, 4.0f, 0},
         10,
         {"mover"},
         1.5f},
        // From under a piece that rests on it: the piece falls to the ground below.
        {"moved from under a resting piece",
         {0, 0.5f, 0},
         {50, 0.5f, 0},
         {0, 2.0f, 0},
         60,
         {"mover", "ground"},
         -4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Box(world, "ground", {0, -5.5f, 0}, {20, 1, 4});
        GameObject& mover = Box(world, "mover", c.moverFrom, {2, 1, 4});
        TouchRecorder& piece = Piece(world, "piece", c.pieceStart);
        piece.freeze = false;
        RunFrames(world, c.framesBeforeMove);
        mover.GetTransform().SetPosition(c.moverTo);
        RunFrames(world, 180);
        EXPECT_EQ(piece.touched, c.touched);
        EXPECT_NEAR(piece.GetTransform().Position().y, c.restY, 5e-3f);
    }
}

// A collider that moved is simulated as a moving body only while it moves: at rest it is a
// static one again, at its new place, and it moves a second time as it did the first.
TEST(PhysicsStillCollider, MovesRestsAndMovesAgainWhereItsObjectIs) {
    World world;
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    Box(world, "ground", {0, -5.5f, 0}, {20, 1, 4});
    GameObject& map = world.CreateObject("map");
    GameObject& mover = Box(world, "mover", {0, 0.5f, 0}, {2, 1, 4}, &map.GetTransform());
    RunFrames(world, 2);
    EXPECT_EQ(physics.KinematicCount(), 0);

    // Slid in with its parent, as a level's map is.
    map.GetTransform().SetPosition({-6, 0, 0});
    for (int i = 0; i < 20; ++i) {
        map.GetTransform().SetPosition({-6 + 0.3f * (i + 1), 0, 0});
        world.Step(1.0f / 60.0f);
        EXPECT_EQ(physics.KinematicCount(), 1) << "frame " << i;
    }
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(physics.KinematicCount(), 1) << "a frame at rest is not yet at rest";
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(physics.KinematicCount(), 0);

    // At rest it is where its object stopped: a piece dropped on it lands on its top.
    TouchRecorder& piece = Piece(world, "piece", {0, 3.0f, 0});
    piece.freeze = false;
    RunFrames(world, 120);
    EXPECT_EQ(piece.touched, std::vector<std::string>{"mover"});
    EXPECT_NEAR(piece.GetTransform().Position().y, 1.5f, 5e-3f);
    EXPECT_EQ(physics.KinematicCount(), 0);

    // Nudged along with the piece resting on it, then still: made static again under the
    // piece, which stays at rest on its top and hears nothing new.
    for (int i = 0; i < 10; ++i) {
        mover.GetTransform().SetPosition({0.01f * (i + 1), 0.5f, 0});
        world.Step(1.0f / 60.0f);
        EXPECT_EQ(physics.KinematicCount(), 1) << "frame " << i;
    }
    RunFrames(world, 60);
    EXPECT_EQ(physics.KinematicCount(), 0);
    EXPECT_EQ(piece.touched, std::vector<std::string>{"mover"});
    EXPECT_NEAR(piece.GetTransform().Position().y, 1.5f, 5e-3f);
    EXPECT_NEAR(piece.GetComponent<Rigidbody>()->Velocity().y, 0.0f, 1e-3f);

    // Moved again, from under the resting piece: the piece falls to the ground below and
    // hears the mover no second time when it comes back under it.
    mover.GetTransform().SetPosition({50, 0.5f, 0});
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(physics.KinematicCount(), 1);
    RunFrames(world, 180);
    EXPECT_EQ(physics.KinematicCount(), 0);
    EXPECT_EQ(piece.touched, (std::vector<std::string>{"mover", "ground"}));
    EXPECT_NEAR(piece.GetTransform().Position().y, -4.5f, 5e-3f);
    mover.GetTransform().SetPosition({0, -4.5f, 0});
    RunFrames(world, 60);
    EXPECT_EQ(piece.touched, (std::vector<std::string>{"mover", "ground"}));
}

// Walks its object along x at one unit per second, as a travelling piece does.
class Walker : public Component {
public:
    void Update() override {
        glm::vec3 p = GetTransform().LocalPosition();
        GetTransform().SetLocalPosition({p.x + GetWorld().GetTime().DeltaTime(), p.y, p.z});
    }
};

TEST(PhysicsContacts, ATravellingColliderStoppedAndGivenABodyDropsFromWhereItStopped) {
    World world;
    Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    GameObject& go = Box(world, "piece", {-2.0f, 2.0f, 0}, glm::vec3(1.0f));
    go.AddComponent<Walker>();
    RunFrames(world, 45);
    // Stopped between frames, as a tap does: the walk's last move is not yet in the physics.
    Destroy(*go.GetComponent<Walker>());
    float stoppedX = go.GetTransform().Position().x;
    EXPECT_NEAR(stoppedX, -1.25f, 1e-4f);

    Rigidbody& body = Rigidbody::FindOrAdd(go);
    body.m_mass = 1.0f;
    body.m_constraints = RigidbodyConstraints::FreezeRotation;
    body.m_angularDrag = 0.0f;
    body.m_useGravity = true;
    body.AddRelativeForce({0, -1, 0});
    TouchRecorder& recorder = go.AddComponent<TouchRecorder>();
    recorder.reparent = true;
    ASSERT_TRUE(RunUntilTouched(world, recorder));
    EXPECT_EQ(recorder.First(), "ground");
    glm::vec3 landed = go.GetTransform().Position();
    EXPECT_EQ(landed.x, stoppedX);
    EXPECT_NEAR(landed.y, 0.5f, 1e-3f);
}

// Records into a shared log, to check who hears what in which order.
class LogListener : public Component, public ContactListener {
public:
    LogListener(std::vector<std::string>& log, std::string tag)
        : m_log(log), m_tag(std::move(tag)) {}
    void OnFirstContact(Collider& c) override {
        m_log.push_back(m_tag + ":" + c.GetGameObject().Name());
    }

private:
    std::vector<std::string>& m_log;
    std::string m_tag;
};

TEST(PhysicsContacts, EveryEnabledListenerHearsEachTouchOnceInOneStepInCreationOrder) {
    World world;
    // Two grounds meeting under the piece's centre: both are touched in the same step.
    Box(world, "left", {-1.0f, -0.5f, 0}, {2, 1, 2});
    Box(world, "right", {1.0f, -0.5f, 0}, {2, 1, 2});
    GameObject& go = Box(world, "piece", {0, 2.0f, 0}, glm::vec3(1.0f));
    go.AddComponent<Rigidbody>().m_constraints = RigidbodyConstraints::FreezeRotation;
    std::vector<std::string> log;
    go.AddComponent<LogListener>(log, "a");
    go.AddComponent<LogListener>(log, "off").SetEnabled(false);
    go.AddComponent<LogListener>(log, "b");
    RunFrames(world, 120);
    EXPECT_EQ(log, (std::vector<std::string>{"a:left", "b:left", "a:right", "b:right"}));
}

// Destroys what its body touched, or its own object.
class Destroyer : public Component, public ContactListener {
public:
    bool self = false;
    void OnFirstContact(Collider& c) override {
        Destroy(self ? GetGameObject() : c.GetGameObject());
    }
};

TEST(PhysicsContacts, DestroyingFromACallbackEndsThatDeliveryAndTheObjectsPart) {
    World world;
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    Box(world, "ground", {0, -0.5f, 0}, {2, 1, 2});
    Box(world, "pad", {5.0f, -0.5f, 0}, {2, 1, 2});
    std::vector<std::string> log;
    auto drop = [&](const char* name, float x, bool destroySelf) -> GameObject& {
        GameObject& go = Box(world, name, {x, 1.0f, 0}, glm::vec3(1.0f));
        go.AddComponent<Rigidbody>();
        go.AddComponent<Destroyer>().self = destroySelf;
        go.AddComponent<LogListener>(log, name);
        return go;
    };
    GameObject& breaker = drop("breaker", 0.0f, false);
    RunFrames(world, 90);
    // The ground went at its touch, before the later listener heard of it: the piece fell on.
    EXPECT_EQ(world.Find("ground"), nullptr);
    EXPECT_LT(breaker.GetTransform().Position().y, -1.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(physics.ObjectCount(), 2);

    drop("doomed", 5.0f, true);
    RunFrames(world, 120);
    EXPECT_EQ(world.Find("doomed"), nullptr);
    EXPECT_EQ(physics.ObjectCount(), 2);
    EXPECT_TRUE(log.empty());
}

TEST(PhysicsContacts, AColliderOnAnInactiveObjectIsNotThere) {
    World world;
    Box(world, "floor", {0, -5.5f, 0}, {20, 1, 4});
    GameObject& ground = Box(world, "ground", {0, -0.5f, 0}, {20, 1, 4});
    ground.SetActive(false);
    TouchRecorder& piece = Piece(world, "piece", {0, 2.0f, 0});
    ASSERT_TRUE(RunUntilTouched(world, piece));
    EXPECT_EQ(piece.First(), "floor");

    ground.SetActive(true);
    TouchRecorder& next = Piece(world, "next", {3.0f, 2.0f, 0});
    ASSERT_TRUE(RunUntilTouched(world, next));
    EXPECT_EQ(next.First(), "ground");
}

// A body nobody listens to still keeps its touches, so a listener added later hears only
// colliders it never touched; in between it moves as the physics leaves it, not held where
// it first touched. A wide plank over a row of blocks touches more of them than a small
// table holds.
TEST(PhysicsContacts, TouchesHeardByNobodyAreKeptAndNotHeardAgain) {
    World world;
    std::vector<Collider*> row;
    for (int i = 0; i < 12; ++i)
        row.push_back(
            Box(world, "block" + std::to_string(i), {float(i) - 5.5f, -0.5f, 0}, {0.9f, 1, 2})
                .GetComponent<Collider>());
    Collider* aside = Box(world, "aside", {20.0f, -0.5f, 0}, {4, 1, 2}).GetComponent<Collider>();
    GameObject& plank = Box(world, "plank", {0, 1.0f, 0}, {12, 0.5f, 1});
    Rigidbody& body = plank.AddComponent<Rigidbody>();
    body.m_constraints = RigidbodyConstraints::FreezeRotation;
    RunFrames(world, 120);
    for (Collider* block : row)
        EXPECT_TRUE(body.HasTouched(*block)) << block->GetGameObject().Name();
    EXPECT_FALSE(body.HasTouched(*aside));
    // At rest on the blocks' tops (y = 0), its half height above them.
    EXPECT_NEAR(plank.GetTransform().Position().y, 0.25f, 0.01f);

    auto& recorder = plank.AddComponent<TouchRecorder>();
    recorder.freeze = false;
    plank.GetTransform().SetPosition({0, 1.0f, 0});
    RunFrames(world, 120);
    EXPECT_TRUE(recorder.touched.empty()) << recorder.First();
    plank.GetTransform().SetPosition({20.0f, 1.0f, 0});
    RunFrames(world, 120);
    EXPECT_EQ(recorder.touched, (std::vector<std::string>{"aside"}));
}

}  // namespace
