/*
 * Plays small levels built in code and checks how each dropped piece ends. The usual path is
 * Build, one step to start the first turn, OnStop to drop the travelling pieces, then Settle until
 * no group is falling; group state, piece count, scene objects and recorded bus events are read
 * after that. A group ends a drop in Ground or Destroy, but goes straight back to Run when all
 * groups have landed and pieces remain. The last test needs no level and checks the side-by-side
 * rule on bare transforms.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "LevelBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/play/XItemUp.h"

namespace {

using namespace gametest;
using State = XItemGroup::EItemState;

constexpr float kDt = kFrameStep;

class LandingTest : public PlayFixture {
protected:
    // Steps until no group is falling (or the limit), as the map waits for its turn to resolve.
    void Settle(XMap& map, int limit = 600) {
        // The step comes before the check, so at least one frame runs even if nothing is falling.
        // 600 frames are 10 s of game time; reaching the limit returns without a failure, so
        // callers must check the state themselves.
        for (int i = 0; i < limit; ++i) {
            world.Step(kDt);
            bool falling = false;
            for (auto& g : map.ItemGroups()) falling |= g->ItemState == State::Stop;
            if (!falling) return;
        }
    }
    XItemGroup& GroupOf(XMap& map, int i) { return *map.ItemGroups().at(i); }
};

TEST_F(LandingTest, APieceStoppedAboveItsGroundLandsAndLeavesTheGroup) {
    auto& map = Build(
        Map({Ground("ground", 0, 4),
             Group("g", "ground", {Piece("p1", {{{0, 3, 0}}}), Piece("p2", {{{2, 3, 0}}})})}));
    world.Step(kDt);  // the first turn starts before the map's first frame
    auto& group = GroupOf(map, 0);
    EXPECT_EQ(group.ItemState, State::Run);
    EXPECT_EQ(group.LeftCount(), 2);
    ASSERT_TRUE(map.OnStop());
    // Drops whatever was recorded up to the tap, so the exact list below holds only the events of
    // the landing, in the order they were sent.
    bus.Take();
    Settle(map);
    EXPECT_EQ(bus.Take(), (std::vector<std::string>{"PlayEffect:Success", "UpdateLeftCount"}));
    EXPECT_EQ(group.LeftCount(), 1);
    EXPECT_EQ(group.ItemState, State::Run)
        << "all groups landed: the next turn started in the same frame";
    // Landing moves the piece from its group to the ground it hit, which is why the group's count
    // falls from 2 to 1 and the ground gains exactly one child.
    auto* ground = engine::GameObject::Find("ground");
    ASSERT_EQ(ground->GetTransform().ChildCount(), 1);
    auto& landed = ground->GetTransform().GetChild(0);
    EXPECT_EQ(landed.GetGameObject().Name(), "p1");
    EXPECT_TRUE(landed.GetGameObject().IsStatic());
    EXPECT_EQ(landed.GetGameObject().GetComponent<XItemUp>(), nullptr)
        << "the piece's rule is done";
    EXPECT_NEAR(landed.Position().y, 0.5f, 1e-3f) << "rests on the ground's top";
}

// Each row: where the second piece drops relative to a first one landed at x = 0.
struct SecondDrop {
    const char* what;
    float x;
    State expected;
};

// Both pieces are 1 wide, so at x = 1 they share a side and the second still lands. At 0.5 it
// comes down on top of the first, which is not its ground, and fails.
TEST_F(LandingTest, SecondPieceBesideOrOnTheFirst) {
    const SecondDrop rows[] = {
        {"well clear", 2.0f, State::Ground},
        {"flush beside", 1.0f, State::Ground},
        {"overlapping", 0.5f, State::Destroy},
    };
    for (const SecondDrop& row : rows) {
        XGameFacade::ResetInstance();
        Restart();
        // The restart replaced the facade, so the recorder has to register its handlers again for
        // this row.
        bus.Listen();
        auto& map = Build(Map(
            {Ground("ground", 0, 6),
             Group("g", "ground", {Piece("p1", {{{0, 3, 0}}}), Piece("p2", {{{row.x, 3, 0}}})})}));
        world.Step(kDt);
        map.OnStop();
        Settle(map);
        // The second OnStop only means something if p1 has landed and p2 is travelling, so the
        // test stops here otherwise.
        ASSERT_EQ(GroupOf(map, 0).ItemState, State::Run) << row.what << ": the second turn runs";
        map.OnStop();
        Settle(map);
        // A success reads Ground here, not Run as above, because p2 was the last piece and no
        // further turn starts.
        EXPECT_EQ(GroupOf(map, 0).ItemState, row.expected) << row.what;
        if (row.expected == State::Destroy) {
            auto* failed = engine::GameObject::Find("p2");
            ASSERT_NE(failed, nullptr);
            // The failed piece stays in the scene and is marked through its material.
            EXPECT_EQ(
                failed->GetComponent<engine::MeshRenderer>()->GetMaterial().GetFloat("_IsFail"),
                1.0f);
            EXPECT_EQ(GroupOf(map, 0).LeftCount(), 1) << "a failed piece is still counted";
        }
        // Find looks objects up by name and each row reuses the same names, so the old map goes
        // before the next is built.
        world.Destroy(map.GetGameObject());
        world.Step(kDt);
    }
}

TEST_F(LandingTest, AnythingButItsOwnGroundFails) {
    // Group a's piece falls on group b's ground; group b's piece on an obstacle.
    auto& map =
        Build(Map({Ground("groundA", -3, 2), Ground("groundB", 3, 2), Obstacle("block", 0, 0.5f, 1),
                   Group("a", "groundA", {Piece("pa", {{{3, 4, 0}}})}),
                   Group("b", "groundB", {Piece("pb", {{{0, 4, 0}}})})}));
    world.Step(kDt);
    // One tap drops the pieces of both groups. Their falls may end on different frames, and Settle
    // waits for the later one.
    map.OnStop();
    Settle(map);
    EXPECT_EQ(GroupOf(map, 0).ItemState, State::Destroy);
    EXPECT_EQ(GroupOf(map, 1).ItemState, State::Destroy);
}

TEST_F(LandingTest, ContactsWhileTravellingOrAfterTheReportChangeNothing) {
    auto& map = Build(Map({Ground("ground", 0, 4), Obstacle("block", 5, 0, 1),
                           Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    world.Step(kDt);
    auto* piece = engine::GameObject::Find("p")->GetComponent<XItemUp>();
    auto* block = engine::GameObject::Find("block")->GetComponent<engine::Collider>();
    bus.Take();
    // Calls the contact handler directly with a collider the piece never meets on its way down. In
    // the Run state this must neither change the group nor send an event.
    piece->OnFirstContact(*block);  // still travelling: ignored
    EXPECT_EQ(GroupOf(map, 0).ItemState, State::Run);
    EXPECT_TRUE(bus.Take().empty());
    map.OnStop();
    Settle(map);
    EXPECT_EQ(GroupOf(map, 0).ItemState, State::Ground);
    auto events = bus.Take();
    EXPECT_EQ(Count(events, "PlayEffect:Success"), 1) << "one report";
    EXPECT_EQ(Count(events, "UpdateLeftCount"), 1);
    piece = nullptr;  // the rule's component is gone once it reported
}

TEST_F(LandingTest, SoundSwitchOffSendsOnlyTheCount) {
    Model().SetIsOpenSound(false);
    auto& map =
        Build(Map({Ground("ground", 0, 4), Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    world.Step(kDt);
    map.OnStop();
    Settle(map);
    auto events = bus.Take();
    EXPECT_EQ(Count(events, "UpdateLeftCount"), 1);
    // Matches on the prefix, since recorded effects carry their argument, as in
    // "PlayEffect:Success".
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](auto& e) { return e.rfind("PlayEffect", 0) == 0; }),
              0);
}

// p1 and p2 share x = 0, so the second turn is bound to fail, while p3 never gets its turn. The
// count goes from 3 to 2 when p1 lands and then stays: the failed p2 and the waiting p3.
TEST_F(LandingTest, GroupCountsAndStatesThroughLandingAndFailure) {
    auto& map = Build(
        Map({Ground("ground", 0, 8), Group("g", "ground",
                                           {Piece("p1", {{{0, 3, 0}}}), Piece("p2", {{{0, 3, 0}}}),
                                            Piece("p3", {{{3, 3, 0}}})})}));
    auto& group = GroupOf(map, 0);
    EXPECT_EQ(group.LeftCount(), 3);
    // No turn has begun before the first step, so the group is in None and all three pieces are
    // inactive.
    EXPECT_EQ(group.ItemState, State::None);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group.GetTransform().GetChild(i).GetGameObject().ActiveSelf())
            << "pieces wait hidden for their turn";
    world.Step(kDt);
    map.OnStop();
    Settle(map);
    EXPECT_EQ(group.LeftCount(), 2) << "the landed piece left the group";
    map.OnStop();  // the second piece drops onto the first
    Settle(map);
    EXPECT_EQ(group.ItemState, State::Destroy);
    EXPECT_EQ(group.LeftCount(), 2) << "a failed piece stays counted";
    group.Stop();  // no travelling piece: nothing happens
    EXPECT_EQ(group.ItemState, State::Destroy);
}

TEST(CheckFrictionTest, SideBySideOnlyWhenCentresAreExactlyHalfWidthsApart) {
    engine::World world;
    auto& a = world.CreateObject("a").GetTransform();
    auto& b = world.CreateObject("b").GetTransform();
    struct Row {
        float ax, aw, bx, bw;
        bool touching;
    };
    // Pieces touch when the distance between centres equals half of both widths added: for 3 and
    // 1.5 with widths 2 and 1, that is 1.5 = 1 + 0.5. An overlap of 0.1 or a gap of 0.01 is
    // already a miss, and the side does not matter.
    const Row rows[] = {
        {0, 1, 1, 1, true},    {0, 1, 0.9f, 1, false},  {0, 1, -1, 1, true},
        {0.5f, 1, 2, 2, true}, {0, 1, 1.01f, 1, false}, {3, 2, 1.5f, 1, true},
    };
    for (const Row& r : rows) {
        a.SetLocalPosition({r.ax, 0, 0});
        a.SetLocalScale({r.aw, 1, 1});
        b.SetLocalPosition({r.bx, 0, 0});
        b.SetLocalScale({r.bw, 1, 1});
        EXPECT_EQ(XItemUp::CheckFriction(a, b), r.touching) << r.ax << " " << r.bx;
    }
}

}  // namespace
