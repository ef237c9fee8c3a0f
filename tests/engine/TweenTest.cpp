/*
 * Steps a World by hand and checks where tweened objects are, which completions ran and what is
 * still running. Each test gets a fresh World with one object; Tween::MoveTo or MoveFrom starts a
 * move, and the following world.Step calls advance it by the seconds they are given. Completions
 * are either lambdas that capture test locals or a method name, which is looked up on the moved
 * object's components. Positions on the way are compared with a tolerance, but end positions
 * exactly, because a finished move must land on its target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/internal/TweenSystem.h"

using namespace engine;

namespace {

// Receives completions by name, the way a level's map does: it removes its own object.
struct TweenTestReceiver : Component {
    // Static, because the receiver destroys its own object and the count must still be readable
    // afterwards. It outlives a test too, so a test that uses it sets it to 0 first.
    static inline int s_calls = 0;
    static void Reflect(TypeBuilder<TweenTestReceiver>& type) {
        // Binds the string to the method; without this the name given as onComplete would find
        // nothing.
        type.Method("OnMoveEnd", &TweenTestReceiver::OnMoveEnd);
    }
    void OnMoveEnd() {
        ++s_calls;
        Destroy(GetGameObject());
    }
};
ENGINE_REGISTER_COMPONENT(TweenTestReceiver);

// Starts a move from its first Update, i.e. in the middle of a frame.
struct MovesOnUpdate : Component {
    // Without this guard every Update would start a new move, which replaces the running one, and
    // the object would never arrive.
    bool started = false;
    void Update() override {
        if (started) return;
        started = true;
        Tween::MoveTo(GetGameObject(), {.position = {10, 0, 0}, .time = 1.0f});
    }
};

void ExpectVec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TweenTest : public ::testing::Test {
protected:
    World world;
    // Declared after world, since its initializer needs a constructed World. The name "map" is
    // looked for in an error message below.
    GameObject& object = world.CreateObject("map");
    glm::vec3 Position() const { return object.GetTransform().Position(); }
};

struct CurveCase {
    EaseType ease;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    double (*curve)(double t);
    const char* name;
};

TEST_F(TweenTest, FollowsTheCurveAndEndsExactlyOnTheTarget) {
    // The exponential curves miss their ends by 2^-10: "out" reaches only about 0.999 at t = 1,
    // and "in" starts at about 0.001 at t = 0. That is why both ends are checked exactly, apart
    // from the curve.
    const CurveCase cases[] = {
        {EaseType::Linear, [](double t) { return t; }, "linear"},
        {EaseType::EaseOutExpo, [](double t) { return 1.0 - std::pow(2.0, -10.0 * t); }, "out"},
        {EaseType::EaseInExpo, [](double t) { return std::pow(2.0, 10.0 * (t - 1.0)); }, "in"},
    };
    const glm::vec3 start{2, -1, 3}, target{12, 4, -7};
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one object, so each starts by undoing the move of the case before.
        object.GetTransform().SetPosition(start);
        Tween::MoveTo(object, {.position = target, .time = 2.0f, .ease = c.ease});
        EXPECT_EQ(Position(), start) << "a new move leaves the object where it was";
        world.Step(0.0f);
        EXPECT_EQ(Position(), start)
            << "no time passed: still exactly on the start, not 2^-10 off it";
        // Steps of 0.5 s in a 2 s move give these fractions. Linear at 0.25 is (2, -1, 3) + 0.25 *
        // (10, 5, -10) = (4.5, 0.25, 0.5).
        for (double t : {0.25, 0.5, 0.75}) {
            world.Step(0.5f);
            ExpectVec(Position(), start + (target - start) * float(c.curve(t)));
        }
        world.Step(0.5f);
        EXPECT_EQ(Position(), target) << "snapped: the exponential curves stop short of the end";
        EXPECT_FALSE(Tween::IsMoving(object));
        world.Step(0.5f);
        EXPECT_EQ(Position(), target);
    }
}

TEST_F(TweenTest, MoveFromJumpsToThePositionAndComesBack) {
    // MoveFrom takes the place where the object stands as the end of the move, so this must be set
    // before the call.
    object.GetTransform().SetPosition({5, 1, 0});
    Tween::MoveFrom(object, {.position = {-95, 1, 0}, .time = 0.7f, .ease = EaseType::EaseOutExpo});
    EXPECT_EQ(Position(), glm::vec3(-95, 1, 0));
    // 0.7 s at 1/60 s: float steps sum a hair below 0.7, and the move still ends on frame 42.
    for (int frame = 1; frame < 42; ++frame) world.Step(1.0f / 60.0f);
    EXPECT_TRUE(Tween::IsMoving(object));
    EXPECT_LT(Position().x, 5.0f);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(Position(), glm::vec3(5, 1, 0));
    EXPECT_FALSE(Tween::IsMoving(object));
}

TEST_F(TweenTest, FunctionCompletionRunsOnceOnTheEndingFrame) {
    int calls = 0;
    glm::vec3 seen{0.0f};
    Tween::MoveTo(object, {.position = {0, 3, 0}, .time = 1.0f, .onComplete = [&] {
                               ++calls;
                               seen = Position();
                           }});
    world.Step(0.5f);
    EXPECT_EQ(calls, 0);
    world.Step(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, glm::vec3(0, 3, 0)) << "the completion sees the object on its target";
    // Steps well past the end show that a finished move does not fire its completion again.
    for (int i = 0; i < 5; ++i) world.Step(0.5f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, NamedCompletionCallsTheBoundMethodWhichMayDestroyTheObject) {
    TweenTestReceiver::s_calls = 0;
    object.AddComponent<TweenTestReceiver>();
    // The object dies during the test, so its fate is checked through this handle, not through the
    // fixture's reference.
    Ref<GameObject> handle(object);
    Tween::MoveTo(object, {.position = {100, 0, 0},
                           .time = 0.3f,
                           .ease = EaseType::EaseInExpo,
                           .onComplete = "OnMoveEnd"});
    // 15 steps of 0.02 s make up the 0.3 s of the move, so the completion runs within this loop.
    for (int i = 0; i < 15; ++i) world.Step(0.02f);
    EXPECT_EQ(TweenTestReceiver::s_calls, 1);
    EXPECT_FALSE(handle.IsValid());
    world.Step(0.02f);
    EXPECT_EQ(TweenTestReceiver::s_calls, 1);
    // The system must also drop its own entry when the completion destroys the object it was
    // moving.
    EXPECT_EQ(world.GetSystem<TweenSystem>().Count(), 0);
}

TEST_F(TweenTest, NamedCompletionWithoutReceiverIsReportedWithTheObjectsName) {
    std::vector<std::string> errors;
    // The sink captures errors by reference, so the vector is declared first and outlives it.
    ScopedConsoleSink sink([&](LogLevel level, const std::string& message, const Object*) {
        if (level == LogLevel::Error) errors.push_back(message);
    });
    Tween::MoveTo(object, {.position = {1, 0, 0}, .time = 0.1f, .onComplete = "OnNothing"});
    world.Step(0.1f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"OnNothing\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"map\""), std::string::npos) << errors[0];
    // A completion that finds no receiver does not keep the move from reaching its target.
    EXPECT_EQ(Position(), glm::vec3(1, 0, 0));
}

TEST_F(TweenTest, DestroyedTargetEndsWithoutCompletion) {
    int calls = 0;
    Tween::MoveTo(object, {.position = {4, 0, 0}, .time = 1.0f, .onComplete = [&] { ++calls; }});
    world.Step(0.5f);
    Destroy(object);
    // Asked before the next Step: a destroyed object counts as not moving at once.
    EXPECT_FALSE(Tween::IsMoving(object));
    // Two more seconds pass the 1 s mark at which the completion would have run.
    for (int i = 0; i < 4; ++i) world.Step(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.GetSystem<TweenSystem>().Count(), 0);
}

TEST_F(TweenTest, MoveMadeInsideAFrameStartsOnTheNextOne) {
    object.AddComponent<MovesOnUpdate>();
    // Update starts the move during this step, and the step's 0.5 s is not counted towards it.
    // Otherwise the object would already be at x = 5.
    world.Step(0.5f);
    EXPECT_TRUE(Tween::IsMoving(object));
    EXPECT_EQ(Position(), glm::vec3(0.0f));
    world.Step(0.5f);
    ExpectVec(Position(), {5, 0, 0});
    world.Step(0.5f);
    EXPECT_EQ(Position(), glm::vec3(10, 0, 0));
}

TEST_F(TweenTest, NewMoveReplacesTheRunningOneAndOnlyItsCompletionRuns) {
    std::vector<std::string> calls;
    Tween::MoveTo(object, {.position = {10, 0, 0}, .time = 1.0f, .onComplete = [&] {
                               calls.push_back("first");
                           }});
    world.Step(0.5f);
    // The first move is half done here, so the second starts from about (5, 0, 0) and has its own
    // full second to run.
    Tween::MoveTo(object, {.position = {0, 8, 0}, .time = 1.0f, .onComplete = [&] {
                               calls.push_back("second");
                           }});
    // Two seconds cover the planned ends of both moves, so a surviving first completion would show
    // up in calls.
    for (int i = 0; i < 4; ++i) world.Step(0.5f);
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
    EXPECT_EQ(Position(), glm::vec3(0, 8, 0));
}

TEST_F(TweenTest, CompletionMayStartTheNextMoveOfTheSameObject) {
    int ends = 0;
    // Kept in a named local because the outer completion captures it by reference and uses it
    // during a later Step.
    std::function<void()> back = [&] { ++ends; };
    Tween::MoveTo(
        object,
        {.position = {2, 0, 0}, .time = 0.5f, .onComplete = [&] {
             ++ends;
             // Started while the first move is still being finished: ending the old move must not
             // remove the new one for the same object.
             Tween::MoveTo(object, {.position = {0, 0, 0}, .time = 0.5f, .onComplete = back});
         }});
    world.Step(0.5f);
    EXPECT_EQ(Position(), glm::vec3(2, 0, 0));
    EXPECT_TRUE(Tween::IsMoving(object));
    // Half of the second move's 0.5 s, so x is halfway from 2 back to 0.
    world.Step(0.25f);
    ExpectVec(Position(), {1, 0, 0});
    world.Step(0.25f);
    EXPECT_EQ(Position(), glm::vec3(0.0f));
    EXPECT_EQ(ends, 2);
}

TEST_F(TweenTest, DurationsBeyondSixtyFiveSecondsKeepTheirLength) {
    Tween::MoveTo(object, {.position = {100, 0, 0}, .time = 100.0f});
    world.Step(50.0f);
    // 50 of 100 s puts x at 50, with a wider tolerance for the larger values. A duration cut short
    // would show as a position further along.
    ExpectVec(Position(), {50, 0, 0}, 0.01f);
    world.Step(49.0f);
    // 99 s have passed, so the move must still be running one second before its end.
    EXPECT_TRUE(Tween::IsMoving(object));
    world.Step(1.0f);
    EXPECT_EQ(Position(), glm::vec3(100, 0, 0));
}

TEST_F(TweenTest, ZeroTimeEndsOnTheNextFrame) {
    int calls = 0;
    Tween::MoveTo(object, {.position = {3, 3, 3}, .time = 0.0f, .onComplete = [&] { ++calls; }});
    // Even with no duration, MoveTo itself changes nothing; the move and its completion wait for
    // the next Step.
    EXPECT_EQ(Position(), glm::vec3(0.0f));
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(Position(), glm::vec3(3, 3, 3));
    EXPECT_EQ(calls, 1);
}

}  // namespace
