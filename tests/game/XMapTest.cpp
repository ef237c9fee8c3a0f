/*
 * Plays small levels built in code and checks how a map moves through its states. Build puts the
 * level into the world, the first step takes the map from None to Run, and OnStop is the tap that
 * drops the travelling pieces and sets Stop. When the turn is settled, the map returns to Run for
 * the next piece or ends in Success or Fail. Outcomes are read both from the state and from the
 * events on the bus, since a result must also be announced exactly once.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "LevelBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/play/XItemMaterial.h"
#include "game/play/XItemUp.h"

namespace {

using namespace gametest;
using MapState = XMap::EMapState;

constexpr float kDt = kFrameStep;
using XMapTest = PlayFixture;

TEST_F(XMapTest, TapsAreTakenOnlyWhilePiecesTravel) {
    auto& map =
        Build(Map({Ground("ground", 0, 4), Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    EXPECT_EQ(map.MapState(), MapState::None);
    EXPECT_FALSE(map.OnStop()) << "before the first frame";
    world.Step(kDt);
    EXPECT_EQ(map.MapState(), MapState::Run);
    EXPECT_TRUE(map.OnStop());
    EXPECT_FALSE(map.OnStop()) << "a second tap in the same frame";
    world.Step(kDt);
    EXPECT_FALSE(map.OnStop()) << "while the piece falls";
    Frames(120);
    EXPECT_EQ(map.MapState(), MapState::Success);
    EXPECT_FALSE(map.OnStop()) << "after the outcome";
    auto events = bus.Take();
    // OnStop was called five times and accepted once, so a refused tap must not play the sound
    // either.
    EXPECT_EQ(Count(events, "PlayEffect:Tap"), 1);
    EXPECT_EQ(Count(events, "GameOver:true"), 1);
}

TEST_F(XMapTest, AMapWithoutPiecesIsWonAfterTheFirstTap) {
    // With no piece to land the map still waits in Run for a tap, and the win comes on the step
    // after it, not on loading.
    auto& map = Build(Map({Ground("ground", 0, 4), Group("g", "ground", {})}));
    world.Step(kDt);
    EXPECT_EQ(map.MapState(), MapState::Run);
    EXPECT_TRUE(map.OnStop());
    world.Step(kDt);
    EXPECT_EQ(map.MapState(), MapState::Success);
    EXPECT_EQ(bus.Take(), (std::vector<std::string>{"PlayEffect:Tap", "GameOver:true"}));
}

TEST_F(XMapTest, AGroupThatNeverHadPiecesLeavesTheMapStoppedForGood) {
    // Differs from the map above in that a second group does hold pieces. One of them lands, which
    // takes the count from 2 to 1, but the turn never closes: after 200 frames there is neither a
    // new Run nor an outcome.
    auto& map = Build(
        Map({Ground("ground", 0, 6), Group("empty", "ground", {}),
             Group("g", "ground", {Piece("p1", {{{0, 3, 0}}}), Piece("p2", {{{2, 3, 0}}})})}));
    world.Step(kDt);
    map.OnStop();
    Frames(200);
    EXPECT_EQ(map.MapState(), MapState::Stop);
    EXPECT_EQ(map.LeftCount(), 1);
    auto events = bus.Take();
    EXPECT_EQ(Count(events, "GameOver:false") + Count(events, "GameOver:true"), 0);
}

TEST_F(XMapTest, TheLastPieceFailingLosesTheLevelOnce) {
    // Two groups; in the one turn, one lands and the other falls onto an obstacle.
    auto& map = Build(Map({Ground("ga", -3, 2), Ground("gb", 3, 2), Obstacle("block", 0, 0, 1),
                           Group("a", "ga", {Piece("pa", {{{-3, 3, 0}}})}),
                           Group("b", "gb", {Piece("pb", {{{0, 3, 0}}})})}));
    world.Step(kDt);
    EXPECT_EQ(map.LeftCount(), 2);
    map.OnStop();
    Frames(200);
    EXPECT_EQ(map.MapState(), MapState::Fail);
    EXPECT_EQ(map.LeftCount(), 1) << "the failed piece still counts";
    auto events = bus.Take();
    EXPECT_EQ(Count(events, "GameOver:false"), 1);
    EXPECT_EQ(Count(events, "GameOver:true"), 0);
    EXPECT_EQ(Count(events, "PlayEffect:Fail"), 1);
    EXPECT_EQ(Count(events, "PlayEffect:Success"), 1);
}

TEST_F(XMapTest, TurnsFollowOneAnotherUntilEveryPieceLanded) {
    auto& map = Build(
        Map({Ground("ground", 0, 8), Group("g", "ground",
                                           {Piece("p1", {{{-2, 3, 0}}}), Piece("p2", {{{0, 3, 0}}}),
                                            Piece("p3", {{{2, 3, 0}}})})}));
    world.Step(kDt);
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_EQ(map.MapState(), MapState::Run) << "turn " << turn;
        EXPECT_EQ(map.LeftCount(), 3 - turn);
        map.OnStop();
        // The limit of 200 steps keeps a turn that never settles from hanging the test; the
        // assertion at the top of the next round, or the one after the loop, then reports it.
        for (int i = 0; i < 200 && map.MapState() == MapState::Stop; ++i) world.Step(kDt);
    }
    EXPECT_EQ(map.MapState(), MapState::Success);
    EXPECT_EQ(map.LeftCount(), 0);
    EXPECT_EQ(Count(bus.Take(), "GameOver:true"), 1);
}

TEST_F(XMapTest, SlidesInFromTheLeftAndOutToTheRightThenDestroysItself) {
    auto& map =
        Build(Map({Ground("ground", 0, 4), Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    map.m_appearTime = 0.5f;
    // The map is moved to its starting place inside the call, so the position can be checked
    // before a step is made.
    map.OnAppear();
    EXPECT_EQ(map.GetTransform().Position(), glm::vec3(-100, 0, 0));
    EXPECT_EQ(Count(bus.Take(), "PlayEffect:Appear"), 1);
    Frames(31);
    EXPECT_EQ(map.GetTransform().Position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(map.MapState(), MapState::Run) << "the first turn ran while it slid in";

    // The map destroys itself at the end of the move, so the plain reference must not be used
    // after that. The handle tells whether it still exists, and is asserted before the position is
    // read.
    engine::Ref<XMap> handle(map);
    map.OnDisappear();
    // 10 frames fall within the move and 25 are past its end, which checks that the map is kept
    // until the slide is over.
    Frames(10);
    ASSERT_TRUE(handle);
    EXPECT_GT(map.GetTransform().Position().x, 0.0f);
    Frames(15);
    EXPECT_FALSE(handle) << "destroyed at the end of the move";
    EXPECT_EQ(engine::GameObject::Find("ground"), nullptr) << "with everything below it";
}

TEST_F(XMapTest, LevelTexturesFollowPositionAndProgress) {
    auto level = Map({Ground("ground", 0, 20), Obstacle("block", 2, 5, 3),
                      Group("g", "ground", {Piece("p", {{{-4, 3, 0}, {4, 3, 0}}, 2.0f, 2.0f})})});
    // The indices follow the order of the list above: child 2 is the group, after the ground and
    // the block, and its child 0 is the piece. The component has to be in the description before
    // Build reads it.
    level["children"][2]["children"][0]["components"].push_back({{"type", "XItemMaterial"}});
    auto& map = Build(level);
    world.Step(kDt);
    auto& block =
        engine::GameObject::Find("block")->GetComponent<engine::MeshRenderer>()->GetMaterial();
    EXPECT_EQ(block.TextureOffset(), glm::vec2(1, 0));
    EXPECT_EQ(block.TextureScale(), glm::vec2(3, 1));

    auto* piece = engine::GameObject::Find("p");
    while (piece->GetComponent<XItemUp>()->Percent() < 0.25f) world.Step(kDt);
    world.Step(kDt);  // the follower reads the progress of the frame before
    auto& material = piece->GetComponent<engine::MeshRenderer>()->GetMaterial();
    float percent = material.TextureOffset().x;
    // The loop ends at 0.25 or more, but the texture lags a frame behind the piece, so the bound
    // is set a little lower.
    EXPECT_GT(percent, 0.2f);
    // The path runs from x -4 to 4, so its length is 8 and the scale is 2 / 8 = 0.25.
    EXPECT_FLOAT_EQ(material.TextureScale().x, 0.25f) << "width 2 over a path of length 8";
    // The tap ends the travel; the piece then falls and touches the ground within these steps, and
    // the contact removes the component.
    map.OnStop();
    for (int i = 0; i < 120; ++i) world.Step(kDt);
    EXPECT_EQ(piece->GetComponent<XItemMaterial>(), nullptr)
        << "the first counted contact ends the scrolling";
}

}  // namespace
