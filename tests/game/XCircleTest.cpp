// The tap marker's animation and the tutorial hand that presses until the player taps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/play/XCircle.h"
#include "game/play/XIntro.h"
#include "tests/game/GameFixture.h"

namespace {

const glm::vec4 kWhite{1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class XCircleTest : public gametest::GameFixture {
protected:
    XCircle& MakeRing(engine::Transform* parent = nullptr) {
        engine::GameObject& ring = world.CreateObject("Ring", parent);
        ring.AddComponent<engine::RectTransform>().SetSizeDelta({100.0f, 100.0f});
        ring.AddComponent<engine::Image>().SetColor(kBlue);
        XCircle& circle = ring.AddComponent<XCircle>();
        ring.SetActive(false);
        return circle;
    }
    void Steps(int n, float step) {
        for (int i = 0; i < n; ++i) world.Step(step);
    }
    static float Scale(const engine::Component& c) { return c.GetTransform().LocalScale().x; }
    static glm::vec4 Color(const XCircle& c) { return c.GetComponent<engine::Image>()->Color(); }
};

TEST_F(XCircleTest, ARefusedTapShowsTheWarningColourATakenTapWhite) {
    struct Case {
        bool isValid;
        glm::vec4 expected;
    };
    const glm::vec4 warning{0.9f, 0.5f, 0.1f, 1.0f};
    for (const Case& c : {Case{false, warning}, Case{true, kWhite}}) {
        XCircle& ring = MakeRing();
        ring.m_invalidColor = warning;
        world.Step(0.05f);
        ring.Open({12.0f, -34.0f, 0.0f}, c.isValid);
        EXPECT_TRUE(ring.GetGameObject().ActiveSelf());
        EXPECT_EQ(ring.GetTransform().LocalPosition(), glm::vec3(12.0f, -34.0f, 0.0f));
        EXPECT_EQ(Color(ring), c.expected) << "isValid " << c.isValid;
    }
}

// The duration is summed from frame steps that are not exact in binary; the ring must
// still hide on the frame that reaches 0.4 s, not one frame later.
TEST_F(XCircleTest, TheRingGrowsAndFadesThenHidesOnTheFrameThatReachesItsDuration) {
    struct Case {
        float step;
        int framesToHalf;  // 0.2 s
        int framesToEnd;   // 0.4 s
    };
    for (const Case& c : {Case{0.05f, 4, 8}, Case{0.04f, 5, 10}, Case{1.0f / 120.0f, 24, 48}}) {
        SCOPED_TRACE(c.step);
        XCircle& ring = MakeRing();
        ASSERT_FLOAT_EQ(ring.m_timeDelta, 0.4f);
        world.Step(c.step);
        ring.Open({}, true);
        EXPECT_FLOAT_EQ(Scale(ring), 0.3f);
        EXPECT_FLOAT_EQ(Color(ring).a, 1.0f);

        Steps(c.framesToHalf, c.step);
        EXPECT_NEAR(Scale(ring), 0.65f, 1e-4f);
        EXPECT_NEAR(ring.GetTransform().LocalScale().z, 0.65f, 1e-4f);
        EXPECT_NEAR(Color(ring).a, 0.5f, 1e-4f);

        Steps(c.framesToEnd - c.framesToHalf - 1, c.step);
        EXPECT_TRUE(ring.GetGameObject().ActiveSelf());
        EXPECT_GT(Scale(ring), 0.65f);
        EXPECT_LT(Color(ring).a, 0.5f);
        world.Step(c.step);
        EXPECT_FALSE(ring.GetGameObject().ActiveSelf());
    }
}

TEST_F(XCircleTest, WithACanvasGroupTheGroupFadesAndTheColourKeepsItsAlpha) {
    XCircle& ring = MakeRing();
    auto& group = ring.GetGameObject().AddComponent<engine::CanvasGroup>();
    ring.m_invalidColor = {1.0f, 0.0f, 0.0f, 0.8f};
    world.Step(0.05f);
    ring.Open({}, false);
    Steps(4, 0.05f);
    EXPECT_NEAR(group.Alpha(), 0.5f, 1e-4f);
    EXPECT_EQ(Color(ring), ring.m_invalidColor);
}

TEST_F(XCircleTest, ReopeningMidAnimationRestartsPositionColourAndTheFullDuration) {
    XCircle& ring = MakeRing();
    world.Step(0.05f);
    ring.Open({1.0f, 2.0f, 0.0f}, false);
    Steps(6, 0.05f);
    ring.Open({5.0f, 6.0f, 0.0f}, true);
    EXPECT_EQ(ring.GetTransform().LocalPosition(), glm::vec3(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(Color(ring), kWhite);
    EXPECT_FLOAT_EQ(Scale(ring), 0.3f);

    // Past the first opening's end: the ring goes on growing from its second start.
    Steps(4, 0.05f);
    EXPECT_TRUE(ring.GetGameObject().ActiveSelf());
    EXPECT_NEAR(Scale(ring), 0.65f, 1e-4f);
    Steps(4, 0.05f);
    EXPECT_FALSE(ring.GetGameObject().ActiveSelf());
}

TEST_F(XCircleTest, ARingHiddenFromAboveMidAnimationDoesNotComeBackHalfGrown) {
    engine::GameObject& panel = world.CreateObject("Panel");
    XCircle& ring = MakeRing(&panel.GetTransform());
    world.Step(0.05f);
    ring.Open({}, true);
    Steps(2, 0.05f);
    panel.SetActive(false);
    Steps(10, 0.05f);
    panel.SetActive(true);
    EXPECT_FALSE(ring.GetGameObject().ActiveSelf());

    ring.Open({}, true);
    EXPECT_FLOAT_EQ(Scale(ring), 0.3f);
}

// The way the game panel places a marker: a screen point turned into the panel's local
// point, the ring drawn centred there at 30 % of its size.
TEST_F(XCircleTest, ARingOpenedAtATapsLocalPointIsDrawnAroundTheTap) {
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& panel = world.CreateObject("Panel", &canvas.GetTransform());
    auto& rect = panel.AddComponent<engine::RectTransform>();
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    XCircle& ring = MakeRing(&panel.GetTransform());
    world.GetSystem<engine::CanvasDrawList>().KeepFilled();
    world.Step(0.05f);

    const glm::vec2 tap{200.0f, 900.0f};
    glm::vec2 local{0.0f};
    ASSERT_TRUE(engine::ScreenPointToLocalPointInRectangle(rect, tap, nullptr, local));
    ring.Open({local, 0.0f}, true);
    world.Step(0.05f);

    const auto& quads = world.GetSystem<engine::CanvasDrawList>().Quads();
    ASSERT_EQ(quads.size(), 1u);
    glm::vec2 centre = (quads[0].min + quads[0].max) * 0.5f;
    EXPECT_NEAR(centre.x, tap.x, 0.01f);
    EXPECT_NEAR(centre.y, tap.y, 0.01f);
    glm::vec2 size = quads[0].max - quads[0].min;
    EXPECT_GT(size.x, 30.0f - 0.01f);
    EXPECT_LT(size.x, 100.0f);
}

class XIntroTest : public XCircleTest {
protected:
    void SetUp() override {
        const std::string json = R"({"name": "Intro", "components": [
            {"type": "XIntro", "m_hand": {"ref": "hand", "component": "Transform"},
             "m_circle": {"ref": "ring", "component": "XCircle"}}],
          "children": [
            {"name": "Ring", "id": "ring", "active": false, "components": [
               {"type": "Image", "m_color": [0, 0, 1, 1]}, {"type": "XCircle"}]},
            {"name": "Hand", "id": "hand", "scale": [0.5, 0.5, 0.5]}]})";
        engine::GameObject& object =
            engine::Instantiate(*engine::Template::Parse(json, "Intro.json"));
        intro = object.GetComponent<XIntro>();
        ASSERT_NE(intro, nullptr);
        hand = &intro->m_hand->GetGameObject();
        ring = intro->m_circle.Get();
        ASSERT_NE(ring, nullptr);
        world.Step(kStep);
    }
    void Send(const std::string& name) { XGame::Controller().SendEvent(name); }
    // The hand's scale on each of the next n frames, and the frames on which a ring opened
    // (shown at its starting size and white).
    void Record(int n, std::vector<float>& handScales, std::vector<int>& presses) {
        for (int i = 1; i <= n; ++i) {
            world.Step(kStep);
            handScales.push_back(hand->GetTransform().LocalScale().x);
            if (ring->GetGameObject().ActiveSelf() && Scale(*ring) == 0.3f) {
                EXPECT_EQ(Color(*ring), kWhite) << "frame " << i;
                presses.push_back(i);
            }
        }
    }
    static constexpr float kStep = 0.05f;
    XIntro* intro = nullptr;
    engine::GameObject* hand = nullptr;
    XCircle* ring = nullptr;
};

TEST_F(XIntroTest, SetUpRegistersBothEventsAndHidesTheTutorial) {
    EXPECT_FALSE(intro->GetGameObject().ActiveSelf());
    EXPECT_TRUE(XGame::Controller().ContainsEvent("OpenIntro"));
    EXPECT_TRUE(XGame::Controller().ContainsEvent("CloseIntro"));
}

// Hidden from the moment it is made, before any frame is drawn: the panel that holds it
// is drawn on the frame it opens.
TEST_F(XIntroTest, ANewTutorialIsHiddenBeforeItsFirstFrame) {
    engine::GameObject& another = engine::Instantiate(*engine::Template::Parse(
        R"({"name": "Intro", "components": [{"type": "XIntro", "m_hand": {"ref": "hand",
            "component": "Transform"}, "m_circle": {"ref": "ring", "component": "XCircle"}}],
            "children": [{"name": "Ring", "id": "ring", "active": false, "components": [
            {"type": "Image"}, {"type": "XCircle"}]}, {"name": "Hand", "id": "hand"}]})",
        "Intro.json"));
    EXPECT_FALSE(another.ActiveSelf());
}

TEST_F(XIntroTest, CloseIntroWhileHiddenChangesNothing) {
    Send("CloseIntro");
    std::vector<float> scales;
    std::vector<int> presses;
    Record(40, scales, presses);
    EXPECT_FALSE(intro->GetGameObject().ActiveSelf());
    EXPECT_EQ(scales, std::vector<float>(40, 0.5f));
    EXPECT_TRUE(presses.empty());
    EXPECT_FALSE(ring->GetGameObject().ActiveSelf());
}

TEST_F(XIntroTest, OpenIntroPressesTheHandWithAWhiteRingUntilCloseIntro) {
    Send("OpenIntro");
    EXPECT_TRUE(intro->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(hand->GetTransform().LocalScale().x, 1.0f);

    // One cycle is 0.3 s up and 1 s pressed: 6 and 20 frames of 0.05 s.
    std::vector<float> scales;
    std::vector<int> presses;
    Record(60, scales, presses);
    EXPECT_EQ(presses, (std::vector<int>{6, 32, 58}));
    for (int frame = 1; frame <= 60; ++frame) {
        int inCycle = frame % 26;
        float expected = (inCycle >= 6) ? 0.85f : 1.0f;
        EXPECT_FLOAT_EQ(scales[frame - 1], expected) << "frame " << frame;
    }

    // Closed while the ring is still growing: hand and ring both hide and stay hidden.
    Send("CloseIntro");
    EXPECT_FALSE(intro->GetGameObject().ActiveSelf());
    EXPECT_FALSE(ring->GetGameObject().ActiveSelf());
    scales.clear();
    presses.clear();
    Record(30, scales, presses);
    EXPECT_EQ(scales, std::vector<float>(30, 0.85f));
    EXPECT_TRUE(presses.empty());

    // Opened again, the loop starts over from the raised hand; opened once more while
    // raised, it starts over again rather than running a second loop beside the first.
    Send("OpenIntro");
    EXPECT_FLOAT_EQ(hand->GetTransform().LocalScale().x, 1.0f);
    Record(3, scales, presses);
    Send("OpenIntro");
    presses.clear();
    Record(27, scales, presses);
    EXPECT_EQ(presses, (std::vector<int>{6}));
}

// A ring without its picture gets an error naming the object, and the rest still works; a
// tutorial whose data leaves out its hand or ring is refused as it loads, naming the file,
// the component's path and what to set (one made by code without them still runs).
TEST_F(XCircleTest, MissingPartsAreNamedOrRefusedAndTheRestStillRuns) {
    std::vector<std::string> errors;
    engine::ScopedConsoleSink sink(
        [&errors](engine::LogLevel level, const std::string& m, const engine::Object*) {
            if (level == engine::LogLevel::Error) errors.push_back(m);
        });
    engine::GameObject& bare = world.CreateObject("BareRing");
    XCircle& ring = bare.AddComponent<XCircle>();
    engine::GameObject& tutorial = world.CreateObject("Tutorial");
    tutorial.AddComponent<XIntro>();
    world.Step(0.05f);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"BareRing\" has no Image"), std::string::npos) << errors[0];
    try {
        engine::Instantiate(*engine::Template::Parse(
            R"({"name": "Panel", "children": [{"name": "Hand", "id": "hand"},
                {"name": "Tutorial", "components": [{"type": "XIntro", "m_hand": {"ref": "hand"}}]}]})",
            "Panels/Intro.json"));
        ADD_FAILURE() << "a tutorial without its ring loaded";
    } catch (const engine::TemplateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Panels/Intro.json: /children/1/components/0: XIntro on \"Tutorial\" needs "
                  "\"m_circle\", which is missing or empty; set it to the tutorial's own ring");
    }

    ring.Open({3.0f, 4.0f, 0.0f}, false);
    EXPECT_EQ(ring.GetTransform().LocalPosition(), glm::vec3(3.0f, 4.0f, 0.0f));
    EXPECT_FLOAT_EQ(Scale(ring), 0.3f);
    XGame::Controller().SendEvent("OpenIntro");
    Steps(30, 0.05f);
    EXPECT_TRUE(tutorial.ActiveSelf());
    XGame::Controller().SendEvent("CloseIntro");
    EXPECT_FALSE(tutorial.ActiveSelf());
}

}  // namespace
