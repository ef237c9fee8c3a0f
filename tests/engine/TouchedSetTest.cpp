/*
 * Checks a set of shared Liveness blocks that takes shared pointers in and answers lookups by raw
 * address. One test drives insertion, lookup, copying and clearing at several sizes; the other
 * watches through a weak pointer that membership alone keeps a block alive until Clear.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/TouchedSet.h"

using namespace engine;

namespace {

std::vector<std::shared_ptr<Liveness>> Blocks(int count) {
    std::vector<std::shared_ptr<Liveness>> blocks;
    for (int i = 0; i < count; ++i) blocks.push_back(std::make_shared<Liveness>());
    return blocks;
}

// Sizes around the table's growth points, where a lost entry would show.
TEST(TouchedSet, HoldsEveryBlockItWasGivenOnceThroughItsGrowth) {
    for (int count : {0, 1, 3, 4, 5, 8, 9, 300}) {
        SCOPED_TRACE(count);
        const auto blocks = Blocks(count);
        // Both vectors stay alive through the round, so no stranger can share an address with a
        // block and match by accident.
        const auto strangers = Blocks(50);
        TouchedSet set;
        for (const auto& b : blocks) EXPECT_TRUE(set.Insert(b));
        for (const auto& b : blocks) EXPECT_FALSE(set.Insert(b));
        EXPECT_EQ(set.Size(), blocks.size());
        for (const auto& b : blocks) EXPECT_TRUE(set.Contains(b.get()));
        for (const auto& b : strangers) EXPECT_FALSE(set.Contains(b.get()));
        EXPECT_FALSE(set.Contains(nullptr));
        EXPECT_FALSE(set.Insert(nullptr));

        // Copied while full, then only the original is cleared: the copy must still find each
        // block.
        const TouchedSet copy = set;
        set.Clear();
        EXPECT_TRUE(set.Empty());
        for (const auto& b : blocks) {
            EXPECT_FALSE(set.Contains(b.get()));
            EXPECT_TRUE(copy.Contains(b.get()));
        }
    }
}

// The set keeps what it holds alive, so no other collider's block can take its address.
TEST(TouchedSet, KeepsItsBlocksAlive) {
    TouchedSet set;
    std::weak_ptr<Liveness> watched;
    {
        auto block = std::make_shared<Liveness>();
        watched = block;
        set.Insert(block);
    }
    EXPECT_FALSE(watched.expired());
    // The pointer from lock() dies with this statement, so the set is again the sole owner when
    // Clear runs.
    EXPECT_TRUE(set.Contains(watched.lock().get()));
    set.Clear();
    EXPECT_TRUE(watched.expired());
}

}  // namespace
