#include <gtest/gtest.h>

#include "engine/core/Transform.h"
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

class WallDropTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(WallDropTest, FirstTouchAndFrozenPlace) {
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
    Geometry, WallDropTest,
    ::testing::Values(DropCase{"FlushAgainstWall", 0.5f, "ground", 0.5f},
                      DropCase{"OneCentimetreGap", 0.49f, "ground", 0.5f},
                      DropCase{"OverlapsWallTopBy10cm", 0.6f, "wall", 1.5f},
                      DropCase{"OverlapsWallTopBy5mm", 0.505f, "wall", 1.5f},
                      DropCase{"WellClear", -3.0f, "ground", 0.5f},
                      DropCase{"AlreadyRestingOnGround", -3.0f, "ground", 0.5f, 0.5f},
                      DropCase{"FromOneMillimetre", -3.0f, "ground", 0.5f, 0.501f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
