/*
 * Drives a path-following component frame by frame and compares the positions it produces with
 * hand-worked ones, then tests some vector helpers on plain values. Each path test builds its
 * piece in the fixture's world, starts the motion with RunPath and advances it by stepping that
 * world. Stepping the world once before RunPath matters, because the routine's first move uses the
 * current frame's step. The period test checks the computed repeat length against one searched for
 * in recorded positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/play/VectorExtension.h"
#include "game/play/XItemPath.h"

namespace {

// Opens the protected motion so the tests can drive it like the travelling piece does.
struct TestPath : XItemPath {
    using XItemPath::RunPath;
    using XItemPath::StopPath;
};

class XItemPathTest : public ::testing::Test {
protected:
    // The piece belongs to the fixture's world, so the reference is good only within the test.
    // Points are set before any length is asked for, since the lengths are cached on first use.
    TestPath& MakePath(std::vector<glm::vec3> points, float totalTime = 5.0f) {
        auto& path = world.CreateObject("piece").AddComponent<TestPath>();
        path.m_paths = std::move(points);
        path.m_totalTime = totalTime;
        return path;
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    engine::World world;
};

constexpr float kDt = 1.0f / 50.0f;

TEST_F(XItemPathTest, OutboundPassEndsExactlyOnTheLastPointThenTurns) {
    auto& path = MakePath({{0, 0, 0}, {10, 0, 0}});
    world.Step(kDt);  // the routine's first step uses the frame's step
    // The first move happens inside this call: 10 units * 0.02 s / 5 s puts x at 0.04 before the
    // world steps again.
    path.RunPath();
    EXPECT_NEAR(path.GetTransform().LocalPosition().x, 10.0f * kDt / 5.0f, 1e-5f)
        << "first position is one step in";
    Frames(124, kDt);  // 125 steps = 2.5 s
    EXPECT_NEAR(path.GetTransform().LocalPosition().x, 5.0f, 1e-3f);
    EXPECT_NEAR(path.Percent(), 0.5f, 1e-4f);
    // Steps until the pass time is passed: that frame shows the end point exactly.
    while (path.GetTransform().LocalPosition().x < 10.0f) world.Step(kDt);
    // Exact equality, not a tolerance: the frame that passes the total time must be clamped to the
    // end point, with no overshoot.
    EXPECT_EQ(path.GetTransform().LocalPosition(), glm::vec3(10, 0, 0));
    world.Step(kDt);
    EXPECT_NEAR(path.GetTransform().LocalPosition().x, 10.0f - 10.0f * kDt / 5.0f, 1e-5f);
}

TEST_F(XItemPathTest, BackwardPathReportsPercentFromTheLeftEnd) {
    auto& path = MakePath({{10, 0, 0}, {0, 0, 0}});
    EXPECT_TRUE(path.IsBackwardMove());
    world.Step(kDt);
    path.RunPath();
    // With the move made by RunPath this is 250 steps of 0.02 s, one whole pass of 5 s.
    Frames(249, kDt);  // reaches the far (left) end
    EXPECT_NEAR(path.GetTransform().LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(path.Percent(), 0.0f, 1e-4f);
    EXPECT_FALSE(MakePath({{0, 0, 0}, {10, 0, 0}}).IsBackwardMove());
}

TEST_F(XItemPathTest, PositionByPercentIsByLengthNotByPoint) {
    auto& path = MakePath({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(path.Length(), 10.0f);
    // 0.1 of length 10 is 1 unit, which lands on the middle point; counting by points would put
    // that one at 0.5.
    EXPECT_EQ(path.GetPositionByPercent(0.1f), glm::vec3(1, 0, 0));
    EXPECT_EQ(path.GetPositionByPercent(0.0f), glm::vec3(0, 0, 0));
    EXPECT_EQ(path.GetPositionByPercent(1.0f), glm::vec3(10, 0, 0));
    // A percent above 1 is held at the last point.
    EXPECT_EQ(path.GetPositionByPercent(1.5f), glm::vec3(10, 0, 0));
    EXPECT_NEAR(path.GetPositionByPercent(0.55f).x, 5.5f, 1e-5f);
}

TEST_F(XItemPathTest, LengthsAreBuiltOnceAndAZeroSegmentIsSkipped) {
    // The repeated first point makes a segment of length 0, so half of the total length 4 must
    // still give x = 2.
    auto& path = MakePath({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(path.GetPositionByPercent(0.0f), glm::vec3(0, 0, 0));
    EXPECT_EQ(path.GetPositionByPercent(0.5f), glm::vec3(2, 0, 0));
    path.m_paths.push_back({100, 0, 0});
    EXPECT_FLOAT_EQ(path.Length(), 4.0f) << "the cache is never rebuilt";
}

TEST_F(XItemPathTest, StopLeavesTheObjectWhereItWasAndAnEmptyPathEndsTheRoutine) {
    auto& path = MakePath({{0, 0, 0}, {10, 0, 0}});
    world.Step(kDt);
    path.RunPath();
    Frames(10, kDt);
    path.StopPath();
    glm::vec3 at = path.GetTransform().LocalPosition();
    Frames(10, kDt);
    EXPECT_EQ(path.GetTransform().LocalPosition(), at);

    auto& empty = MakePath({});
    empty.GetTransform().SetLocalPosition({3, 3, 3});
    empty.RunPath();  // logs the error and ends
    EXPECT_EQ(empty.GetTransform().LocalPosition(), glm::vec3(3, 3, 3));
    // Zero covers both pieces: the stopped routine is gone and the empty path left none waiting.
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// The least P with the same position at every frame f and f + P, found by brute force over
// the positions the routine itself produced.
int SmallestRepeat(const std::vector<glm::vec3>& at, int longest) {
    for (int p = 1; p <= longest; ++p) {
        bool repeats = true;
        // Only pairs inside the recording are compared, so a p near its size would pass on almost
        // no evidence. The caller records 6 passes and searches up to 3, leaving at least 3 passes
        // of pairs.
        for (size_t f = 0; f + p < at.size() && repeats; ++f) repeats = at[f] == at[f + p];
        if (repeats) return p;
    }
    return -1;
}

TEST_F(XItemPathTest, ThePeriodIsTheOneTheRoutineRepeatsAt) {
    constexpr float kStep = 1.0f / 60.0f;
    struct Shape {
        const char* what;
        std::vector<glm::vec3> points;
    };
    const Shape shapes[] = {
        {"a line", {{-5, 3, 0}, {1, 3, 0}}},
        {"a line run right to left", {{4, 2, 0}, {-4, 2, 0}}},
        {"a path that retraces itself", {{0, 0, 0}, {6, 0, 0}, {0, 0, 0}}},
        {"a single point", {{1, 2, 0}}},
    };
    for (float passTime : {0.8f, 1.0f, 1.5f, 2.0f, 2.5f, 4.0f}) {
        // The float sum of the steps reaches the pass time a frame late or on time; never
        // before T * 60 frames.
        const int pass = XItemPath::FramesPerPass(passTime, kStep);
        EXPECT_GE(pass, static_cast<int>(std::lround(passTime * 60))) << passTime;
        EXPECT_LE(pass, static_cast<int>(std::lround(passTime * 60)) + 1) << passTime;
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(shape.what) + ", pass time " + std::to_string(passTime));
            auto& path = MakePath(shape.points, passTime);
            world.Step(kStep);
            path.RunPath();
            std::vector<glm::vec3> at;
            for (int f = 0; f < 6 * pass; ++f) {
                at.push_back(path.GetTransform().LocalPosition());
                world.Step(kStep);
            }
            EXPECT_EQ(path.PeriodFrames(kStep), SmallestRepeat(at, 3 * pass));
            // All shapes share one world, so without this the earlier pieces would keep moving
            // through the later recordings.
            path.StopPath();
        }
    }
    EXPECT_EQ(XItemPath::FramesPerPass(2.0f, kStep), 121) << "not the 120 of 2 s times 60";
    // One period is a pass out and a pass back: 2 * 121 frames.
    EXPECT_EQ(MakePath({{0, 0, 0}, {1, 0, 0}}, 2.0f).PeriodFrames(kStep), 242);
    // At 524288 neighbouring floats are 0.0625 apart, so adding 1/60 rounds back to the same sum
    // and 1e9 is never reached; 0 stands for no period.
    EXPECT_EQ(XItemPath::FramesPerPass(1e9f, kStep), 0) << "the sum stops growing first";
    EXPECT_EQ(MakePath({{0, 0, 0}, {1, 0, 0}}, 1e9f).PeriodFrames(kStep), 0);
}

TEST(VectorExtensionTest, Operations) {
    // Only the direction of the second vector counts, as its length 2 doesn't scale the result.
    // The turn is clockwise here, opposite to RotateWithDegree with 90.
    EXPECT_NEAR(VectorExtension::Rotate({1, 0}, {0, 2}).x, 0.0f, 1e-6f);
    EXPECT_NEAR(VectorExtension::Rotate({1, 0}, {0, 2}).y, -1.0f, 1e-6f);
    // A zero vector has no direction; the result is zero rather than NaN.
    EXPECT_EQ(VectorExtension::Rotate({1, 0}, {0, 0}), glm::vec2(0, 0));
    glm::vec2 r = VectorExtension::RotateWithDegree({1, 0}, 90);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    // The upper bound 5 is part of the range.
    EXPECT_TRUE(VectorExtension::ContainsPoint({2, 5}, 5));
    EXPECT_FALSE(VectorExtension::ContainsPoint({2, 5}, 1));
    EXPECT_EQ(VectorExtension::ToVector3({1, 2}), glm::vec3(1, 2, 0));
    EXPECT_EQ(VectorExtension::ToVector2({1, 2, 3}), glm::vec2(1, 2));
}

}  // namespace
