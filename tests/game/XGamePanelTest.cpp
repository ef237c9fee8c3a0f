#include <gtest/gtest.h>

#include <cmath>
#include <exception>
#include <new>
#include <numbers>

#include "GamePanelFixture.h"
#include "engine/app/Input.h"
#include "engine/core/Console.h"
#include "engine/core/Task.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/levelcheck/LevelCheck.h"
#include "game/play/XItemUp.h"

namespace {

using namespace gametest;
using MapState = XMap::EMapState;
using Events = std::vector<std::string>;

// Two pieces, one a turn, travelling along x over a wide ground, 2 s a pass.
json TravellingLevel() {
    const PieceSpec travel{{{-4, 3, 0}, {4, 3, 0}}};
    return Map({Ground("ground", 0, 20),
                Group("g", "ground", {Piece("p1", travel), Piece("p2", travel)})});
}

class XGamePanelTest : public GamePanelFixture {
protected:
    // The level checker's first counted frame of TravellingLevel(), from a play of its own
    // (which owns the game's facade while it runs, so it runs before any test's scene).
    static void SetUpTestSuite() {
        const auto level = engine::Template::Parse(TravellingLevel().dump(), "travelling.json");
        levelcheck::PlayOptions options;
        options.maxFrames = 120;
        s_checkerFirst = levelcheck::Play(*level, {}, options).inViewFrame;
    }
    static inline int s_checkerFirst = -1;

    void WriteTravellingLevel() { WriteTemplate(3, TravellingLevel()); }
    // Enters (or enters again) level 3 and steps until its map exists: the next step is
    // the map's first frame, as the level checker counts them.
    XMap& EnterUntilMade() {
        Model().CurrentLevelID = 3;
        if (ui->IsOpen("GamePanel"))
            panel->OnEnter(Corvel::XContext::Create("GamePanel"));
        else
            ui->Push("GamePanel");
        for (int i = 0; i < 60 && !panel->Map(); ++i) Frames(1);
        EXPECT_NE(panel->Map(), nullptr);
        return *panel->Map();
    }
    // Stretches a UI element over its parent.
    static void Cover(engine::GameObject& o) {
        auto* rect = o.GetComponent<engine::RectTransform>();
        if (!rect) rect = &o.AddComponent<engine::RectTransform>();
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
    }
    // A 720 x 1280 screen whose canvas the panel covers.
    void CoverScreen() {
        world.GetSystem<engine::Screen>().SetSize(720, 1280);
        engine::GameObject& canvas = *world.Find("Canvas");
        Cover(canvas);
        canvas.AddComponent<engine::Canvas>();
        Cover(panel->GetGameObject());
    }
    // The panel takes touches through the UI as a screen does: its image is what they hit.
    void MakeTouchable() {
        CoverScreen();
        panel->GetGameObject().AddComponent<engine::Image>().SetColor({1, 1, 1, 0});
        world.Find("EventSystem")->AddComponent<engine::EventSystem>();
    }
    static XItemUp* Traveller(XMap& map) {
        return map.GetGameObject().GetComponentInChildren<XItemUp>();
    }
};

// The map takes a tap from the first frame it is in view, the first frame the level
// checker counts; a tap before it (while the map slides in) is refused, marked as refused,
// and costs nothing: the pieces travel on and the next tap in view is taken.
TEST_F(XGamePanelTest, TapsCountFromTheFirstFrameTheCheckerCounts) {
    WriteTravellingLevel();
    const int first = s_checkerFirst;
    ASSERT_GT(first, 10) << "the map slides in over several frames";

    const struct {
        int frame;
        bool taken;
    } cases[] = {
        {1, false}, {first - 2, false}, {first - 1, false}, {first, true}, {first + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("a tap on the map's frame " + std::to_string(c.frame) + " of " +
                     std::to_string(first));
        XMap& map = EnterUntilMade();
        Frames(c.frame);
        const int left = map.LeftCount();
        const size_t before = Markers().size();
        Tap();
        EXPECT_EQ(map.MapState(), c.taken ? MapState::Stop : MapState::Run);
        const auto markers = Markers();
        ASSERT_GT(markers.size(), before);
        XCircle* marker = nullptr;
        for (XCircle* m : markers)
            if (m->GetGameObject().ActiveSelf() && m->GetTransform().LocalScale().x < 0.31f)
                marker = m;
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetComponent<engine::Image>()->Color(),
                  c.taken ? glm::vec4(1.0f) : marker->m_invalidColor);
        EXPECT_EQ(map.LeftCount(), left);
        if (c.taken) continue;
        Frames(first - c.frame);
        Tap();
        EXPECT_EQ(map.MapState(), MapState::Stop) << "the refused tap cost nothing";
    }
}

// The tap stops the pieces where the last presented frame showed them: on the finger's
// press however long it rests, and before a long step (a stall, a return from elsewhere)
// moves anything.
TEST_F(XGamePanelTest, TheTapStopsThePiecesWhereTheLastFrameShowedThem) {
    WriteTravellingLevel();
    MakeTouchable();
    const struct {
        const char* name;
        int releaseAfter;  // frames the finger rests; 0: a press and release in one frame
        float step;        // the step of the frame the press comes before
    } cases[] = {{"a tap", 0, kFrameStep},
                 {"a finger resting nine frames", 9, kFrameStep},
                 {"a tap before a stall of a third of a second", 0, 1.0f / 3.0f}};
    const glm::vec2 middle(360.0f, 640.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XMap& map = EnterUntilMade();
        for (int i = 0; i < 200 && !map.IsInView(); ++i) Frames(1);
        Frames(20);
        ASSERT_EQ(map.MapState(), MapState::Run);
        XItemUp* piece = Traveller(map);
        ASSERT_NE(piece, nullptr);
        const float shown = piece->GetTransform().LocalPosition().x;
        auto& input = engine::Input::Current();
        input.Push({engine::PointerEvent::Kind::Down, middle, 1});
        if (c.releaseAfter == 0) input.Push({engine::PointerEvent::Kind::Up, middle, 1});
        world.Step(c.step);
        EXPECT_EQ(map.MapState(), MapState::Stop) << "stopped on the press's frame";
        EXPECT_FLOAT_EQ(piece->GetTransform().LocalPosition().x, shown);
        if (c.releaseAfter > 0) {
            Frames(c.releaseAfter - 1);
            input.Push({engine::PointerEvent::Kind::Up, middle, 1});
            Frames(1);
        }
        Frames(120);
    }
}

TEST_F(XGamePanelTest, EnteringLoadsTheCurrentLevelAndShowsItsCount) {
    WriteLevel(3, 2);
    Model().CurrentLevelID = 3;
    ui->Push("GamePanel");
    Frames(1);
    EXPECT_EQ(analytics, Events{"PlayCount LevelId=3"});
    EXPECT_EQ(panel->Map(), nullptr) << "the load completes on a later frame";
    EXPECT_FALSE(panel->m_leftInfo->GetGameObject().ActiveSelf())
        << "no count (the last level's \"0\") before the level's map is in";
    Frames(3);
    ASSERT_NE(panel->Map(), nullptr);
    EXPECT_EQ(panel->m_leftInfo->GetText(), "2");
    EXPECT_EQ(events.Take(), (Events{"CloseIntro", "ChangeLevel:3"}));
    EXPECT_FALSE(panel->m_setting->ActiveSelf());
    EXPECT_TRUE(panel->m_leftInfo->GetGameObject().ActiveSelf());
}

TEST_F(XGamePanelTest, ATapDuringLoadingDoesNothingAtAll) {
    WriteLevel(3);
    Model().CurrentLevelID = 3;
    ui->Push("GamePanel");
    Frames(1);
    ASSERT_EQ(panel->Map(), nullptr);
    // Drops what entering sent, so that the check below sees the tap alone.
    events.Take();
    Tap();
    EXPECT_TRUE(events.Take().empty());
    EXPECT_TRUE(Markers().empty());
}

TEST_F(XGamePanelTest, TapsAreMarkedWhiteWhenTakenAndRefusedWhileThePiecesFall) {
    WriteLevel(3, 2);
    EnterAndLoad(3);
    ASSERT_EQ(panel->Map()->MapState(), MapState::Run);
    Tap();
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_EQ(Markers()[0]->GetComponent<engine::Image>()->Color(), glm::vec4(1.0f));
    Frames(1);
    // The state is taken one frame after the accepted tap and compared again after the second one,
    // so the test holds whichever state the turn has reached by then.
    const MapState falling = panel->Map()->MapState();
    Tap();
    EXPECT_EQ(panel->Map()->MapState(), falling) << "a refused tap leaves the turn alone";
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 2u) << "the first marker is still out, so a new one is cloned";
    EXPECT_EQ(markers[1]->GetComponent<engine::Image>()->Color(), markers[1]->m_invalidColor);
    EXPECT_FALSE(panel->m_click->GetGameObject().ActiveSelf());
}

// Away (hidden, minimised, out of focus) the level waits where the player last saw it;
// back, it goes on from there with no step longer than a frame, and a tap stops it there.
TEST_F(XGamePanelTest, AwayTheLevelWaitsAndGoesOnFromWhereItWas) {
    WriteTravellingLevel();
    XMap& map = EnterUntilMade();
    for (int i = 0; i < 200 && !map.IsInView(); ++i) Frames(1);
    Frames(20);
    XItemUp* piece = Traveller(map);
    ASSERT_NE(piece, nullptr);
    auto x = [&] { return piece->GetTransform().LocalPosition().x; };
    const float shown = x();
    XGame::Controller().SendEvent("AppPause");
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 3.0f);
    EXPECT_FLOAT_EQ(x(), shown) << "nothing moved while away";
    EXPECT_EQ(map.MapState(), MapState::Run);
    XGame::Controller().SendEvent("AppFocus");
    world.Step(1.0f / 3.0f);          // the first frame back comes after the whole gap
    const float speed = 8.0f / 2.0f;  // the path's length over its pass time
    EXPECT_NEAR(std::abs(x() - shown), speed * kFrameStep, 1e-4f) << "one frame on";
    const float back = x();
    Tap();
    world.Step(1.0f / 3.0f);
    EXPECT_EQ(map.MapState(), MapState::Stop);
    EXPECT_FLOAT_EQ(x(), back);
}

TEST_F(XGamePanelTest, LevelOneShowsTheHandOnlyAfterThreeSecondsWithoutATap) {
    WriteLevel(1);
    Frames(174 - EnterAndLoad(1));
    EXPECT_EQ(Count(events.Take(), "OpenIntro"), 0);
    Frames(20);
    EXPECT_EQ(events.Take(), Events{"OpenIntro"});
    Tap();
    EXPECT_EQ(events.Take(), Events{"CloseIntro"});
}

TEST_F(XGamePanelTest, LevelOneTappedWithinThreeSecondsNeverShowsTheHand) {
    WriteLevel(1);
    EnterAndLoad(1);
    Tap();
    // 300 frames is well past the 190 at which an untapped level shows the hand, so a hand that
    // was merely postponed by the tap would be caught too.
    Frames(300);
    EXPECT_EQ(Count(events.Take(), "OpenIntro"), 0);
}

TEST_F(XGamePanelTest, LosingOpensTheGameOverPanelWithTheCountLeft) {
    WriteLevel(4, 3);
    EnterAndLoad(4);
    // Sends the outcome directly instead of playing the level to its end; false means lost. No
    // piece has landed, so the count handed on is the full 3 the level was written with.
    XGame::Controller().SendEvent("GameOver", false);
    Frames(1);
    EXPECT_EQ(TopView(), "GameOverPanel");
    // Stops the test here if no context was passed, since the next line dereferences it.
    ASSERT_TRUE(others["GameOverPanel"]->lastContext);
    EXPECT_EQ(others["GameOverPanel"]->lastContext->Bundle()->GetInt("LeftCount"), 3);
    EXPECT_NE(panel->Map(), nullptr) << "the map stays behind the game-over panel";
}

TEST_F(XGamePanelTest, WinningGoesOnToTheFurthestUnlockedLevel) {
    // Level 3 has no template, so a panel that simply went on from 2 to 3 would find nothing to
    // load.
    for (int level : {2, 5, 6, 28}) WriteLevel(level);
    // Wins the current map; expects `loads` to be loaded next and made current.
    auto win = [&](int loads) {
        // The lambda runs more than once, and its own line numbers are the same each time; the
        // trace tells which win failed.
        SCOPED_TRACE("expecting level " + std::to_string(loads));
        XMap* old = panel->Map();
        ASSERT_NE(old, nullptr);
        analytics.clear();
        events.Take();
        XGame::Controller().SendEvent("GameOver", true);
        // The model moves on and the panel lets go of the old map inside the event itself, before
        // a frame has run. The new map needs the frames that follow.
        EXPECT_EQ(Model().CurrentLevelID, loads);
        EXPECT_EQ(panel->Map(), nullptr) << "the old map slides out";
        Frames(3);
        ASSERT_NE(panel->Map(), nullptr);
        EXPECT_NE(panel->Map(), old);
        EXPECT_EQ(Count(analytics, "PlayCount LevelId=" + std::to_string(loads)), 1);
        EXPECT_EQ(events.Take(), Events{"ChangeLevel:" + std::to_string(loads)});
    };
    // Entering level 2 with 5 unlocked makes the current level an earlier one, which is the case
    // where a win must not unlock anything.
    UnlockTo(5);
    EnterAndLoad(2);
    win(5);  // an earlier level won again goes to the furthest one, not to 3
    EXPECT_EQ(Model().LastLevelID(), 5);
    win(6);  // the furthest one won unlocks the next
    EXPECT_EQ(Model().LastLevelID(), 6);
    UnlockTo(28);
    Model().CurrentLevelID = 28;
    // The panel is already on the stack, so it is entered again by hand to make it load the level
    // just set in the model.
    panel->OnEnter(Corvel::XContext::Create("GamePanel"));
    Frames(3);
    // The last level has no successor: its win ends the game instead of replaying it.
    analytics.clear();
    XGame::Controller().SendEvent("GameOver", true);
    EXPECT_TRUE(Model().IsGameComplete());
    EXPECT_EQ(Count(analytics, "PlayCount LevelId=28"), 0) << "no reload";
    Frames(1);
    EXPECT_EQ(TopView(), "EndingPanel");
    EXPECT_NE(panel->Map(), nullptr) << "the won map stays behind the ending";
}

// The banner names the level just won in its caption and the next one apart below it,
// also when an earlier level is won again and the next one is further on.
TEST_F(XGamePanelTest, TheWinBannerNamesTheLevelWonAndTheNextOneApart) {
    auto& banner = world.CreateObject("Banner", &panel->GetGameObject().GetTransform());
    auto& caption = world.CreateObject("Caption", &banner.GetTransform());
    auto& next = world.CreateObject("Level", &banner.GetTransform());
    banner.SetActive(false);
    panel->m_banner = engine::Ref<engine::GameObject>(&banner);
    panel->m_bannerCaption = engine::Ref<engine::Text>(&caption.AddComponent<engine::Text>());
    panel->m_bannerLevel = engine::Ref<engine::Text>(&next.AddComponent<engine::Text>());
    for (int level : {2, 5}) WriteLevel(level);
    UnlockTo(5);
    EnterAndLoad(2);
    XGame::Controller().SendEvent("GameOver", true);
    EXPECT_TRUE(panel->IsBannerShown());
    // Without a language table the texts are the bare numbers the keys would hold.
    EXPECT_EQ(panel->m_bannerCaption->GetText(), "2");
    EXPECT_EQ(panel->m_bannerLevel->GetText(), "5");
}

// "So close!" is for a piece that ended near its own ground; further off the card says
// the tap missed. The ground is 2 wide at x 0 and the piece 1 wide.
TEST_F(XGamePanelTest, TheGameOverCardCallsAClearMissAMiss) {
    WriteTemplate(4,
                  Map({Ground("ground", 0, 2), Group("g", "ground", {Piece("p", {{{0, 3, 0}}})})}));
    struct Case {
        float x;
        bool missed;
    };
    for (const Case& c : {Case{0.3f, false}, Case{1.9f, false}, Case{-1.9f, false},
                          Case{2.1f, true}, Case{-4.0f, true}}) {
        SCOPED_TRACE(c.x);
        EnterAndLoad(4);
        XMap* map = panel->Map();
        ASSERT_NE(map, nullptr);
        auto& group = *map->ItemGroups().front();
        group.ItemState = XItemGroup::EItemState::Destroy;
        engine::Transform& piece = group.GetTransform().GetChild(0);
        // The map may still be sliding in: place the piece from its ground.
        piece.SetPosition(group.m_ground->GetTransform().Position() + glm::vec3(c.x, -3.0f, 0.0f));
        XGame::Controller().SendEvent("GameOver", false);
        Frames(1);
        ASSERT_EQ(TopView(), "GameOverPanel");
        EXPECT_EQ(others["GameOverPanel"]->lastContext->Bundle()->GetBool("Missed"), c.missed);
        ui->PopAndPush("GamePanel");
        Frames(1);
    }
}

TEST_F(XGamePanelTest, DestroyMapEndsTheMapAndIsHarmlessWithoutOne) {
    XGame::Controller().SendEvent("DestroyMap");
    WriteLevel(3);
    EnterAndLoad(3);
    // The handle turns false once the map object is destroyed. panel->Map() cannot show that,
    // because the panel drops its pointer at once while the object is checked a frame later.
    engine::Ref<XMap> map(panel->Map());
    XGame::Controller().SendEvent("DestroyMap");
    EXPECT_EQ(panel->Map(), nullptr);
    Frames(1);
    EXPECT_FALSE(map);
    // Repeats the event with the map already gone; the one at the top of the test came before a
    // map was ever loaded.
    XGame::Controller().SendEvent("DestroyMap");
    events.Take();
    Tap();
    EXPECT_TRUE(events.Take().empty()) << "taps without a map are ignored";
}

TEST_F(XGamePanelTest, TheSettingsButtonTogglesTheGroupAgainstTheCount) {
    WriteLevel(3);
    EnterAndLoad(3);
    panel->OnClickSetting();
    EXPECT_TRUE(panel->m_setting->ActiveSelf());
    EXPECT_FALSE(panel->m_leftInfo->GetGameObject().ActiveSelf());
    panel->OnClickSetting();
    EXPECT_FALSE(panel->m_setting->ActiveSelf());
    EXPECT_TRUE(panel->m_leftInfo->GetGameObject().ActiveSelf());
    // A tap closes the group too.
    panel->OnClickSetting();
    Tap();
    EXPECT_FALSE(panel->m_setting->ActiveSelf());
    EXPECT_TRUE(panel->m_leftInfo->GetGameObject().ActiveSelf());
}

TEST_F(XGamePanelTest, CloseCoversThePanelWithTheLevelListAndKeepsTheMap) {
    WriteLevel(3);
    EnterAndLoad(3);
    // Closing covers the panel and does not end the level, so the map has to be there when the
    // list goes away.
    panel->OnClose();
    Frames(1);
    EXPECT_EQ(TopView(), "SelectLevelPanel");
    EXPECT_NE(panel->Map(), nullptr);
}

// The player is never sent to another level than the one chosen: the fault is logged and
// the level list offered, from which every playable level is one tap away.
TEST_F(XGamePanelTest, ATemplateWithoutAMapOrAMissingTemplateIsReportedAndOffersTheLevelList) {
    std::vector<std::string> lines;
    engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& message,
                                       const engine::Object*) { lines.push_back(message); });
    // Level 7 has a template that loads but carries no XMap, while level 8 below has no template
    // at all. Both end without a map, but through different checks.
    WriteTemplate(7, json{{"name", "NotAMap"}});
    EnterAndLoad(7);
    EXPECT_EQ(panel->Map(), nullptr);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Level 7 cannot be played: Level/Map7.json has no XMap") != std::string::npos;
    }));
    EXPECT_EQ(TopView(), "SelectLevelPanel");
    EXPECT_EQ(engine::World::Current().Find("NotAMap"), nullptr) << "the broken copy is removed";
    lines.clear();
    Model().CurrentLevelID = 8;
    panel->OnEnter(Corvel::XContext::Create("GamePanel"));
    Frames(3);
    EXPECT_EQ(panel->Map(), nullptr);
    // The missing template has to be named by its path and by its level, in one line or in two.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Level/Map8") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Level 8 cannot be played") != std::string::npos;
    }));
}

// The system refusing the loader its thread costs nothing but the thread: the level is
// read on the game's own thread. Any other failure to start the load (memory for its
// state) is the level's error: the level list, never a level without pieces.
TEST_F(XGamePanelTest, ALoadWhoseTaskCannotStartPlaysOnTheGamesThreadOrOffersTheLevelList) {
    struct Case {
        const char* what;
        std::exception_ptr failure;  // null: the thread is refused as by EAGAIN
        bool plays;
        int level;  // a level of its own, read afresh, not from the cache
    };
    const Case cases[] = {
        {"no thread to spare", nullptr, true, 4},
        {"no memory for the task", std::make_exception_ptr(std::bad_alloc()), false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        engine::ScopedConsoleSink sink(
            [&](engine::LogLevel level, const std::string& message, const engine::Object*) {
                if (level == engine::LogLevel::Error) lines.push_back(message);
            });
        WriteLevel(c.level, 2);
        {
            const engine::ScopedTaskStartFailure refused(c.failure);
            if (&c == &cases[0]) {
                EnterAndLoad(c.level);
            } else {
                Model().CurrentLevelID = c.level;
                panel->OnEnter(Corvel::XContext::Create("GamePanel"));
                Frames(4);
            }
        }
        if (c.plays) {
            ASSERT_NE(panel->Map(), nullptr);
            EXPECT_EQ(panel->m_leftInfo->GetText(), "2");
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_EQ(TopView(), "GamePanel");
        } else {
            EXPECT_EQ(panel->Map(), nullptr);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("Level 5 cannot be played: Level/Map5 could not be read: "),
                      std::string::npos)
                << lines[0];
            EXPECT_EQ(TopView(), "SelectLevelPanel");
        }
    }
}

// A win bursts stars from the landed pieces, where the camera shows them, and the burst
// is over within its time; the outcome and the next level's load keep their frames.
TEST_F(XGamePanelTest, AWinBurstsStarsFromTheLandedPiecesAndKeepsTheOutcomesFrames) {
    // A 720 x 1280 screen seen by a camera at (0, 1, 22) looking down -z, 60 degrees high:
    // a world point (x, y, 0) is at (360 + x f, 640 + (y - 1) f) pixels.
    const float f = 640.0f / (22.0f * std::tan(std::numbers::pi_v<float> / 6.0f));
    auto& camera = world.CreateObject("Camera");
    camera.AddComponent<engine::Camera>();
    camera.GetTransform().SetLocalPosition({0, 1, 22});
    CoverScreen();
    auto& burstObject = world.CreateObject("Burst", &panel->GetGameObject().GetTransform());
    Cover(burstObject);
    for (int i = 0; i < 6; ++i) {
        auto& star = world.CreateObject("Star", &burstObject.GetTransform());
        star.AddComponent<engine::RectTransform>().SetSizeDelta({40, 40});
        star.AddComponent<engine::Image>();
        star.SetActive(false);
    }
    XStarBurst& burst = burstObject.AddComponent<XStarBurst>();

    WriteLevel(3, 2);
    WriteLevel(4);
    UnlockTo(3);
    struct Win {
        int frames = -1;  // from the map's first frame in view to the outcome
        int load = -1;    // from the outcome to the next level's map
    };
    // Plays level 3, tapping each turn as it starts; the burst is read on the outcome's frame.
    std::vector<glm::vec2> pieces, stars;
    auto play = [&](bool first) {
        if (first) {
            EnterAndLoad(3);
        } else {
            Model().CurrentLevelID = 3;
            panel->OnEnter(Corvel::XContext::Create("GamePanel"));
            Frames(4);
            while (panel->Map() && !panel->Map()->IsInView()) Frames(1);
        }
        bus.Take();
        events.Take();
        Win win;
        engine::Ref<XMap> map(panel->Map());
        for (int frame = 0; frame < 1200 && win.load < 0; ++frame) {
            if (win.frames < 0 && panel->Map() && panel->Map()->MapState() == MapState::Run) Tap();
            world.Step(kFrameStep);
            if (win.frames < 0 && Count(bus.Take(), "GameOver:true") == 1) {
                win.frames = frame;
                // The won map has begun to slide out; its pieces' places before that:
                pieces.clear();
                for (const auto& group : map->ItemGroups())
                    group->m_ground->GetTransform().ForEachChild([&](engine::Transform& t) {
                        const glm::vec3 p = t.Position() - map->GetTransform().Position();
                        pieces.push_back({360.0f + p.x * f, 640.0f + (p.y - 1.0f) * f});
                    });
                stars.clear();
                for (const auto& star : burst.Stars())
                    if (star->GetGameObject().ActiveSelf())
                        stars.push_back(
                            star->GetComponent<engine::RectTransform>()->ScreenRect()->Center());
            }
            if (Count(events.Take(), "ChangeLevel:4") == 1) win.load = frame - win.frames;
        }
        return win;
    };
    const Win plain = play(true);
    ASSERT_GE(plain.frames, 0) << "level 3 was not won";
    EXPECT_TRUE(stars.empty()) << "no burst without one set";

    panel->m_burst = engine::Ref<XStarBurst>(&burst);
    const Win burstWin = play(false);
    EXPECT_EQ(burstWin.frames, plain.frames);
    EXPECT_EQ(burstWin.load, plain.load);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(stars.size(), 6u) << "every star flies";
    // Each star starts at a piece, and each piece sends three.
    for (const glm::vec2& piece : pieces) {
        const auto near = std::count_if(stars.begin(), stars.end(), [&](glm::vec2 s) {
            return glm::distance(s, piece) < 0.5f;
        });
        EXPECT_EQ(near, 3) << "piece at " << piece.x << ", " << piece.y;
    }
    Frames(int(std::ceil(burst.m_time / kFrameStep)) + 1);
    EXPECT_FALSE(burst.IsPlaying());
    for (const auto& star : burst.Stars()) EXPECT_FALSE(star->GetGameObject().ActiveSelf());
}

}  // namespace
