/*
 * Steps a World by hand and checks what its systems receive: the order of their BeforeUpdate
 * calls, and the step length before, during and after a hold. GetSystem creates each small system
 * on first request, and the systems record their calls for the tests to compare. The name list is
 * shared by every World here, so it is cleared before each step whose order is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

struct Early : WorldSystem {
    explicit Early(World&) {}
    int Order() const override { return -10; }
    void BeforeUpdate(float) override { g_calls.push_back("early"); }
};

// Creates a system that sorts before it, from inside its own phase.
struct Spawner : WorldSystem {
    explicit Spawner(World& w) : world(w) {}
    World& world;
    void BeforeUpdate(float) override {
        g_calls.push_back("spawner");
        world.GetSystem<Early>();
    }
};

struct Late : WorldSystem {
    explicit Late(World&) {}
    int Order() const override { return 10; }
    void BeforeUpdate(float) override { g_calls.push_back("late"); }
};

TEST(WorldSystemTest, PhasesRunInOrderAndASystemMadeMidPhaseSkipsNoOther) {
    g_calls.clear();
    World world;
    // Late is made before Spawner, so the expected order can only come from Order(), not from
    // creation.
    world.GetSystem<Late>();
    world.GetSystem<Spawner>();
    world.Step(0.01f);
    // Early sorts ahead of Spawner but is made while Spawner runs, so it waits for the next step.
    // Walking the systems by a bare index would call Spawner twice here.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner", "late"}));
    g_calls.clear();
    world.Step(0.01f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "spawner", "late"}));
    EXPECT_EQ(world.FindSystem<Early>(), &world.GetSystem<Early>());
}

struct StepRecorder : WorldSystem {
    explicit StepRecorder(World&) {}
    void BeforeUpdate(float deltaTime) override { steps.push_back(deltaTime); }
    std::vector<float> steps;
};

// While the time is held every phase steps by nothing; the first frame after it steps by
// one frame at most, however long the real gap was.
TEST(WorldSystemTest, AHeldTimeStepsByNothingAndComesBackByOneFrameAtMost) {
    const struct {
        const char* name;
        int targetRate;
        float gap;  // the step the loop gives the frame after the hold
        // The smaller of the gap and one frame at the target rate, with rate 0 counting as 60: 1/3
        // s at 30 fps gives 1/30, while 0.005 passes unchanged.
        float first;
    } cases[] = {{"a long gap at 60 fps", 60, 1.0f / 3.0f, 1.0f / 60.0f},
                 {"a long gap at 30 fps", 30, 1.0f / 3.0f, 1.0f / 30.0f},
                 {"no rate set", 0, 1.0f / 3.0f, 1.0f / 60.0f},
                 {"a short gap", 60, 0.005f, 0.005f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        auto& steps = world.GetSystem<StepRecorder>().steps;
        world.GetTime().SetTargetFrameRate(c.targetRate);
        world.Step(0.02f);
        world.GetTime().SetHeld(true);
        // Holds do not nest: the single release below ends both.
        world.GetTime().SetHeld(true);
        world.Step(0.02f);
        world.Step(1.0f / 3.0f);
        EXPECT_DOUBLE_EQ(world.GetTime().FrameTime(), double(0.02f));
        EXPECT_EQ(world.GetTime().FrameCount(), 3u) << "held frames are still frames";
        world.GetTime().SetHeld(false);
        world.Step(c.gap);
        // Longer than 1/60 yet expected whole, so the cap covers only the first frame after the
        // hold.
        world.Step(0.02f);
        EXPECT_EQ(steps, (std::vector<float>{0.02f, 0.0f, 0.0f, c.first, 0.02f}));
        EXPECT_FLOAT_EQ(world.GetTime().DeltaTime(), 0.02f);
    }
}

}  // namespace
