/*
 * Checks that a world runs its systems by Order and copes with one being created in the middle of
 * a phase. Each system logs its name to a shared list, which is cleared before every step that is
 * compared.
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
    world.GetSystem<Late>();
    world.GetSystem<Spawner>();
    world.Step(0.01f);
    // Early sorts in front of Spawner and shifts the others by one. A plain loop index would then
    // meet Spawner twice; instead both run once and Early waits for the next step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner", "late"}));
    g_calls.clear();
    world.Step(0.01f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early", "spawner", "late"}));
    EXPECT_EQ(world.FindSystem<Early>(), &world.GetSystem<Early>());
}

}  // namespace
