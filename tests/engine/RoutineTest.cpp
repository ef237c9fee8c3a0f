/*
 * Drives routines by stepping a world by hand and compares the order in which they write to a
 * shared log. A routine runs at once up to its first suspension inside StartRoutine, and later
 * parts run during Step at frame boundaries. The tests cover timed waits, frame waits, awaited
 * operations, nested routines, stopping and errors. The fixture empties the log before each test,
 * since the log is global.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

struct Host : Component {};

// The tag is taken by value because the coroutine outlives the call and needs its own copy.
Routine Waits(std::string tag, float seconds) {
    g_log.push_back(tag + ":begin@" + std::to_string(Time::Current().FrameCount()));
    co_await Seconds{seconds};
    g_log.push_back(tag + ":end@" + std::to_string(Time::Current().FrameCount()));
}

Routine Frames(std::string tag, int frames) {
    for (int i = 0; i < frames; ++i) {
        g_log.push_back(tag + std::to_string(i));
        co_await NextFrame{};
    }
    g_log.push_back(tag + ":done");
}

class RoutineTest : public ::testing::Test {
protected:
    RoutineTest() { g_log.clear(); }
    World world;
    // Initialized from world, so it must stay declared after it.
    Host& host = world.CreateObject("host").AddComponent<Host>();
};

TEST_F(RoutineTest, SecondsAtFiftyHertzTakesExactlyFifteenFrames) {
    host.StartRoutine(Waits("w", 0.3f));
    ASSERT_EQ(g_log, (std::vector<std::string>{"w:begin@0"}))
        << "the first step runs inside the start call";
    for (int i = 0; i < 20; ++i) world.Step(1.0f / 50.0f);
    // 0.3 seconds at 0.02 per step is 15 steps; rounding in the summed time must not push the end
    // to frame 16.
    EXPECT_EQ(g_log.back(), "w:end@15");
}

TEST_F(RoutineTest, ResumeInStartOrderAtFrameBoundaries) {
    host.StartRoutine(Frames("a", 2));
    host.StartRoutine(Frames("b", 2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"a0", "b0"}));
    world.Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
    world.Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a:done", "b:done"}));
    EXPECT_EQ(world.Routines().Count(), 0u);
}

// Takes its world explicitly because Time::Current would read another world's clock when two
// exist.
Routine WaitsOn(const World* world, float seconds, uint64_t* endFrame) {
    co_await Seconds{seconds};
    *endFrame = world->GetTime().FrameCount();
}

TEST_F(RoutineTest, WaitsAreMeasuredOnTheClockOfTheWorldThatRunsThem) {
    World other;  // the current world from here on, two seconds ahead
    // 100 steps of 0.02 put this clock at 2 seconds. A deadline taken from it would be 2.3, which
    // the fixture's world does not reach in 20 steps, so end would stay 0.
    for (int i = 0; i < 100; ++i) other.Step(0.02f);
    uint64_t end = 0;
    host.StartRoutine(WaitsOn(&world, 0.3f, &end));
    for (int i = 0; i < 20; ++i) world.Step(1.0f / 50.0f);
    EXPECT_EQ(end, 15u);
}

Routine StopsItself(Host* host) {
    g_log.push_back("before");
    // Stopping from inside does not unwind the running code; the routine already counts as stopped
    // but goes on to its next co_await.
    host->StopAllRoutines();
    g_log.push_back("still running until the next suspension");
    co_await NextFrame{};
    g_log.push_back("never");
}

TEST_F(RoutineTest, StopAllFromInsideEndsAtNextSuspension) {
    auto other = host.StartRoutine(Frames("x", 5));
    auto self = host.StartRoutine(StopsItself(&host));
    EXPECT_FALSE(self.IsRunning());
    EXPECT_FALSE(other.IsRunning());
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"x0", "before",
                                               "still running until the next suspension"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsRoutines) {
    auto h = host.StartRoutine(Frames("x", 5));
    host.GetGameObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    // Reactivating the object does not revive the stopped routine: x1 is missing from the log
    // below.
    host.GetGameObject().SetActive(true);
    auto h2 = host.StartRoutine(Frames("y", 5));
    world.Destroy(host.GetGameObject());
    EXPECT_FALSE(h2.IsRunning());
    world.Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"x0", "y0"}));
}

// Stands in for a load whose completion the test decides; the routine resumes at the first
// boundary where IsDone is true.
struct FakeLoad : AsyncOperation {
    bool done = false;
    bool IsDone() const override { return done; }
};

Routine AwaitsLoad(std::shared_ptr<FakeLoad> load) {
    co_await load;
    g_log.push_back("loaded@" + std::to_string(Time::Current().FrameCount()));
}

TEST_F(RoutineTest, AwaitingAnAsyncOperationResumesAtTheBoundaryAfterItCompletes) {
    auto load = std::make_shared<FakeLoad>();
    host.StartRoutine(AwaitsLoad(load));
    world.Step(0.02f);
    world.Step(0.02f);
    EXPECT_TRUE(g_log.empty());
    load->done = true;
    world.Step(0.02f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"loaded@3"}));
}

Routine Child(std::string tag) {
    g_log.push_back(tag + ":child0");
    co_await NextFrame{};
    g_log.push_back(tag + ":child1");
}

Routine Parent() {
    g_log.push_back("parent0");
    // The child's first part runs at once, and when it ends the parent continues in the same
    // frame. One Step can thus log c:child1, parent1 and d:child0.
    co_await Child("c");
    g_log.push_back("parent1");
    co_await Child("d");
    g_log.push_back("parent2");
}

TEST_F(RoutineTest, ChildRoutineRunsInline) {
    host.StartRoutine(Parent());
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent0", "c:child0"}));
    world.Step(0.02f);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"parent0", "c:child0", "c:child1", "parent1", "d:child0"}));
    world.Step(0.02f);
    EXPECT_EQ(g_log.back(), "parent2");
}

Routine Throws() {
    // Suspends first so that the exception is raised inside Step, not inside the StartRoutine
    // call.
    co_await NextFrame{};
    throw std::runtime_error("levelId : 3 no XMap");
}

TEST_F(RoutineTest, AnErrorEndsTheRoutineAndIsLogged) {
    std::vector<std::string> errors;
    ScopedConsoleSink sink([&](LogLevel level, const std::string& msg, const Object*) {
        if (level == LogLevel::Error) errors.push_back(msg);
    });
    auto h = host.StartRoutine(Throws());
    world.Step(0.02f);
    EXPECT_FALSE(h.IsRunning());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("levelId : 3 no XMap"), std::string::npos);
}

}  // namespace
