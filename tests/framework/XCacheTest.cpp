/*
 * Exercises a pool of cloned components and a manager that calls registered clients once per
 * update. Make builds a cache whose clone function counts its calls, so a test can tell a fresh
 * clone from a reused item by looking at clones. UpdateAt moves the fake real-time clock and then
 * runs one manager update, which is the moment expired items are taken back. The remaining tests
 * register small clients that log their calls, or change the registrations during a call, and
 * compare the result over two updates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/cache/XCacheManager.h"
#include "framework/cache/XUpdateManager.h"

using namespace Corvel;

namespace {

struct Marker : engine::Component {};

class XCacheTest : public fwtest::FrameworkTest {
protected:
    // The clone function captures this and writes to the fixture's counter and world, so the
    // returned cache must not clone after the fixture is gone.
    std::shared_ptr<XCache<Marker>> Make(float lifetime) {
        return manager->CreateCache<Marker>(
            [this]() -> engine::GameObject* {
                // Counting before naming makes the first object "ring1" and keeps clones equal to
                // the number of times the cache asked for a new object.
                ++clones;
                auto& go = world.CreateObject("ring" + std::to_string(clones));
                go.AddComponent<Marker>();
                return &go;
            },
            lifetime);
    }
    // Real time now, then one cache update.
    void UpdateAt(double seconds) {
        // The clock has to move first, because the update compares hand-out times with the time it
        // reads then.
        clock->Set(seconds);
        manager->Update();
    }
    static bool Active(Marker* m) { return m->GetGameObject().ActiveSelf(); }

    // This initialiser runs before the test body, so the base fixture must have built the facade
    // in its constructor; a later set-up step would be too late.
    XCacheManager* manager = facade->RegisterManager<XCacheManager>();
    int clones = 0;
};

TEST_F(XCacheTest, HandsOutNewClonesUntilSomethingIsPooled) {
    auto cache = Make(0.5f);
    Marker* a = cache->GetItem();
    EXPECT_EQ(clones, 1);
    EXPECT_TRUE(Active(a));
    Marker* b = cache->GetItem();
    EXPECT_EQ(clones, 2);
    EXPECT_NE(a, b);
}

// Handed out at 10.0 with a lifetime of 0.5, the item has an age of exactly 0.5 at 10.5 and stays
// out. At 10.75 the age is 0.75 and it is pooled, so the next GetItem returns it without a second
// clone. These times are exact in binary, so rounding cannot blur the boundary case.
TEST_F(XCacheTest, TakesBackOnlyStrictlyAfterTheLifetimeAndReusesThatItem) {
    auto cache = Make(0.5f);
    clock->Set(10.0);
    Marker* item = cache->GetItem();
    UpdateAt(10.5);
    EXPECT_TRUE(Active(item)) << "exactly the lifetime: still handed out";
    UpdateAt(10.75);
    EXPECT_FALSE(Active(item));
    EXPECT_EQ(cache->GetItem(), item);
    EXPECT_TRUE(Active(item));
    EXPECT_EQ(clones, 1);
}

// The first item leaves at 1.0 and the second at 1.25, so they expire after 1.5 and 1.75. An
// update at 1.75 takes back the first alone, since the second is then exactly at its limit; an
// update at 2.0 takes back whatever is still out.
TEST_F(XCacheTest, TakesBackInHandOutOrderSeveralPerUpdate) {
    struct Case {
        const char* name;
        std::vector<double> updates;
        std::vector<bool> activeAfter;  // first, second
    };
    const Case cases[] = {
        {"none yet", {1.5}, {true, true}},
        {"first only", {1.75}, {false, true}},
        {"then second", {1.75, 2.0}, {false, false}},
        {"both in one update", {2.0}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cache = Make(0.5f);
        clock->Set(1.0);
        Marker* first = cache->GetItem();
        clock->Set(1.25);
        Marker* second = cache->GetItem();
        for (double t : c.updates) UpdateAt(t);
        EXPECT_EQ(Active(first), c.activeAfter[0]);
        EXPECT_EQ(Active(second), c.activeAfter[1]);
        // The cache goes before the next case starts, so that the manager's later updates run on
        // the new case's cache alone.
        manager->DestroyCache(cache);
    }
}

// GetItem does not look for expired items itself. At 5.0 the first is long past its 0.5, yet the
// pool is still empty because no update has run, so a second clone is made.
TEST_F(XCacheTest, AnExpiredItemStaysOutUntilAnUpdateSoAGetItemClones) {
    auto cache = Make(0.5f);
    Marker* first = cache->GetItem();
    clock->Set(5.0);
    Marker* second = cache->GetItem();
    EXPECT_NE(second, first);
    EXPECT_EQ(clones, 2);
    EXPECT_TRUE(Active(first));
}

// The strict comparison holds for zero as well: an age of 0 is not greater than 0, so an update at
// the very hand-out time leaves the item active.
TEST_F(XCacheTest, ZeroLifetimePoolsOnceAnyTimeHasPassed) {
    auto cache = Make(0.0f);
    clock->Set(3.0);
    Marker* item = cache->GetItem();
    UpdateAt(3.0);
    EXPECT_TRUE(Active(item));
    UpdateAt(3.001);
    EXPECT_FALSE(Active(item));
}

TEST_F(XCacheTest, LifetimesRunOnRealTimeNotFrameTime) {
    auto cache = Make(0.5f);
    Marker* item = cache->GetItem();
    world.Step(5.0f);  // game time moves, real time does not
    EXPECT_TRUE(Active(item));
    clock->Set(0.6);
    world.Step(0.0f);  // the manager's own per-frame call
    EXPECT_FALSE(Active(item));
}

// The step ends the frame, so the object is already freed when the update at 1.0 finds its
// lifetime over. The cache has to notice this and not pool a dangling item, which is why the next
// GetItem clones.
TEST_F(XCacheTest, ADestroyedItemIsDroppedNotReused) {
    auto cache = Make(0.5f);
    Marker* item = cache->GetItem();
    world.Destroy(item->GetGameObject());
    world.Step(0.02f);
    UpdateAt(1.0);
    Marker* next = cache->GetItem();
    EXPECT_EQ(clones, 2);
    EXPECT_TRUE(Active(next));
}

TEST_F(XCacheTest, DestroyingAKnownCacheStopsItsUpdates) {
    auto cache = Make(0.5f);
    Marker* item = cache->GetItem();
    manager->DestroyCache(cache);
    EXPECT_TRUE(console.Lines().empty());
    UpdateAt(2.0);
    EXPECT_TRUE(Active(item)) << "the torn-down cache neither deactivates nor destroys its items";
    EXPECT_THROW(cache->GetItem(), XAssertException) << "a torn-down cache is not used again";
}

TEST_F(XCacheTest, DestroyingAnUnknownCacheTearsItDownAndLogs) {
    auto cache = Make(0.5f);
    manager->DestroyCache(cache);
    // The manager forgot the cache in the call before, so this one takes the unknown-cache path
    // and logs the single error.
    manager->DestroyCache(cache);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(console.Messages()[0], "DestoryCache Error. cache not found!");
}

TEST_F(XCacheTest, ACloneWithoutTheComponentIsAClearError) {
    // The object comes without a Marker. Creating the cache does not run the clone function, so
    // the error appears at the first GetItem.
    auto cache = manager->CreateCache<Marker>([this] { return &world.CreateObject("bare"); }, 1.0f);
    EXPECT_THROW(cache->GetItem(), XAssertException);
}

struct Client : IUpdate {
    std::string tag;
    std::vector<std::string>* log;
    XUpdateManager* manager = nullptr;
    Client* other = nullptr;
    bool add = false;
    Client(std::string t, std::vector<std::string>* l, XUpdateManager* m = nullptr,
           Client* o = nullptr, bool a = false)
        : tag(std::move(t)), log(l), manager(m), other(o), add(a) {}
    // Logs first and then makes its one registration change, from inside the manager's own update
    // loop.
    void OnUpdate() override {
        log->push_back(tag);
        if (other) {
            if (add)
                manager->AddUpdate(*other);
            else
                manager->RemoveUpdate(*other);
            // Clearing the pointer limits the change to the first call, so the second update shows
            // its effect without repeating it.
            other = nullptr;
        }
    }
};

// The first update works on adder, remover and removed as registered at its start. During it late
// is added and removed is taken out, but removed is still called and late is not. The second
// update sees both changes. Adding adder twice gives one call per update.
TEST_F(XCacheTest, UpdateManagerCallsASnapshotOfItsClientsOnce) {
    auto* updates = facade->RegisterManager<XUpdateManager>();
    EXPECT_EQ(facade->GetManager<XUpdateManager>(), updates);
    std::vector<std::string> log;
    Client late{"late", &log};
    Client removed{"removed", &log};
    Client adder{"adder", &log, updates, &late, true};
    Client remover{"remover", &log, updates, &removed, false};
    updates->AddUpdate(adder);
    updates->AddUpdate(adder);
    updates->AddUpdate(remover);
    updates->AddUpdate(removed);
    updates->RemoveUpdate(late);  // not registered: nothing happens
    updates->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "removed"}));
    log.clear();
    updates->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "remover", "late"}));
}

// An engine object built in storage the test owns, so that a second one can be built at
// the very address of the first: a release allocator hands a freed block out again at once.
struct TenantClient : engine::Object, IUpdate {
    int calls = 0;
    void OnUpdate() override { ++calls; }
};

TEST_F(XCacheTest, AClientBuiltWhereADestroyedOneLivedIsRegistered) {
    auto* updates = facade->RegisterManager<XUpdateManager>();
    alignas(TenantClient) unsigned char storage[sizeof(TenantClient)];
    auto* first = new (storage) TenantClient;
    updates->AddUpdate(*first);
    // The first client ends without RemoveUpdate, so the manager still holds an entry for this
    // address when the second one is built there. Comparing addresses alone would take the second
    // for a duplicate.
    first->~TenantClient();
    auto* second = new (storage) TenantClient;
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    updates->AddUpdate(*second);
    updates->Update();
    EXPECT_EQ(second->calls, 1);  // called once: as itself, not in the place of the first
    updates->RemoveUpdate(*second);
    updates->Update();
    EXPECT_EQ(second->calls, 1);
    // Placement new needs an explicit destructor call; the storage itself is a local array and is
    // not freed.
    second->~TenantClient();
}

}  // namespace
