/*
 * Steps a world by hand and reads the field of view that two components leave on the camera: one
 * derives a horizontal angle from the screen, the other animates the vertical angle when a bus
 * event arrives. Results depend on how many frames are stepped and how long they are, so the tween
 * tests use a fixed step that gives whole degrees and compare them exactly. The remaining tests
 * cover an object pinned in world space and settings read from scene data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Console.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/resources/Template.h"
#include "framework/log/XLog.h"
#include "game/camera/XCameraHFOV.h"
#include "game/camera/XCameraTweenFOV.h"
#include "game/camera/XObjectStatic.h"

namespace {

using namespace gametest;

class CameraTest : public GameFixture {
protected:
    engine::Camera& MakeCamera(float fov) {
        auto& camera = world.CreateObject("Main Camera").AddComponent<engine::Camera>();
        camera.SetFieldOfView(fov);
        return camera;
    }
};

struct HfovCase {
    int width, height;
    float vFov, hFov;
};

TEST_F(CameraTest, HorizontalAngleFollowsTheScreenAndTheCameraKeepsTheVerticalOne) {
    // The horizontal angle is 2 * atan(tan(vFov / 2) * width / height). For 1080x1920 at 60
    // degrees that is 2 * atan(0.577 * 0.5625), or 35.98; on a square screen both angles are
    // equal.
    const HfovCase cases[] = {
        {1080, 1920, 60.0f, 35.98f},  // portrait phone
        {1920, 1080, 60.0f, 91.49f},  // landscape
        {720, 720, 90.0f, 90.0f},
    };
    for (const HfovCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " vFov " << c.vFov);
        world.GetSystem<engine::Screen>().SetSize(c.width, c.height);
        // Starts at 30, an angle no case uses, so reading the case's angle later proves that the
        // component wrote it.
        auto& camera = MakeCamera(30.0f);
        auto& hfov = world.CreateObject("Fov").AddComponent<XCameraHFOV>();
        hfov.m_vFov = c.vFov;
        world.Step(kFrameStep);
        EXPECT_NEAR(hfov.HFov(), c.hFov, 0.01f);
        EXPECT_NEAR(camera.FieldOfView(), c.vFov, 1e-3f);
        // A later screen size is followed: with no level to frame the view keeps its
        // vertical angle, and the horizontal one is the new screen's.
        world.GetSystem<engine::Screen>().SetSize(c.height, c.width * 3);
        // Upset on purpose: a component that ignored the new size would leave 20 here.
        camera.SetFieldOfView(20.0f);
        world.Step(kFrameStep);
        EXPECT_NEAR(camera.FieldOfView(), c.vFov, 1e-3f);
        // The first case now has a 1920x3240 screen, which gives about 37.78 degrees.
        EXPECT_NEAR(hfov.HFov(),
                    2.0f * glm::degrees(std::atan(std::tan(glm::radians(c.vFov) * 0.5f) *
                                                  float(c.height) / float(c.width * 3))),
                    0.01f);
        engine::Destroy(camera.GetGameObject());
        engine::Destroy(hfov.GetGameObject());
        // Destruction takes effect at the end of a frame, so this step clears the old camera and
        // component before the next case makes its own.
        world.Step(kFrameStep);
    }
}

class CameraTweenTest : public CameraTest {
protected:
    // With the default m_timeDelta of 1, a pulse lasts four of these steps, two up and two down.
    // 0.25 is exact in binary, so the times add up without rounding.
    static constexpr float kStep = 0.25f;

    void SetUp() override {
        camera = &MakeCamera(60.0f);
        tween = &world.CreateObject("Tween").AddComponent<XCameraTweenFOV>();
        world.Step(kStep);  // registers the handlers; the frame step is now 0.25 s
    }
    // The angle right after sending, then after each further frame.
    std::vector<float> Run(const char* event, int frames) {
        XGame::Controller().SendEvent(event);
        // Sampled before any step, so it shows what the handler itself did: a pulse still reads
        // 60, an open already 180. The result holds one entry more than `frames`.
        std::vector<float> seen{camera->FieldOfView()};
        for (int i = 0; i < frames; ++i) {
            world.Step(kStep);
            seen.push_back(camera->FieldOfView());
        }
        return seen;
    }
    // Once a tween has ended nothing writes the camera any more.
    void ExpectEnded() {
        float last = camera->FieldOfView();
        // A tween still running would overwrite this odd value during the next step. The former
        // angle is put back afterwards, because later runs start from it.
        camera->SetFieldOfView(33.0f);
        world.Step(kStep);
        EXPECT_EQ(camera->FieldOfView(), 33.0f);
        camera->SetFieldOfView(last);
    }

    engine::Camera* camera = nullptr;
    XCameraTweenFOV* tween = nullptr;
};

TEST_F(CameraTweenTest, PulsesWidenToTheFullAngleAndEndWhereTheyBegan) {
    struct Case {
        const char* event;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"CloseAndOpenCamera", {60, 120, 180, 120, 60}},
        {"OpenCamera", {180, 120, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The first entry needs no frame, so five expected angles take four steps. The second case
        // relies on the first one ending at 60.
        EXPECT_EQ(Run(c.event, int(c.expected.size()) - 1), c.expected);
        ExpectEnded();
    }
}

TEST_F(CameraTweenTest, ARequestMidPulseRestartsFromTheCurrentAngle) {
    // Every frame of a tween logs its angle: a pulse left running would show in the count.
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::Debug);
    int fovLines = 0;
    engine::ScopedConsoleSink sink(
        [&](engine::LogLevel, const std::string& message, const engine::Object*) {
            fovLines += message.find("fov : ") != std::string::npos;
        });
    EXPECT_EQ(Run("CloseAndOpenCamera", 1), (std::vector<float>{60, 120}));
    // The new pulse takes 120 as its start: halfway to 180 is 150, and it ends at 120, not at the
    // 60 of the pulse it cut off.
    EXPECT_EQ(Run("CloseAndOpenCamera", 4), (std::vector<float>{120, 150, 180, 150, 120}));
    ExpectEnded();
    // Two lines belong to the cut pulse and four to the full one; the extra frame in ExpectEnded
    // adds none.
    EXPECT_EQ(fovLines, 2 + 4);
    // An open cut into a pulse: the pulse must not carry on after the open has ended.
    EXPECT_EQ(Run("CloseAndOpenCamera", 1), (std::vector<float>{120, 150}));
    // The open starts from the 150 the cut pulse had reached: it jumps to 180 and closes the 30
    // degrees in two steps, by way of 165.
    EXPECT_EQ(Run("OpenCamera", 2), (std::vector<float>{180, 165, 150}));
    ExpectEnded();
}

TEST_F(CameraTweenTest, AFrameThatJumpsPastTheEndSettlesOnTheStartAngle) {
    EXPECT_EQ(Run("CloseAndOpenCamera", 1), (std::vector<float>{60, 120}));
    world.Step(3.0f);
    EXPECT_EQ(camera->FieldOfView(), 180.0f) << "the frame of the jump still uses the formulas";
    // The start angle is written one frame after the jump, so this second step is needed before 60
    // can be read.
    world.Step(kStep);
    EXPECT_EQ(camera->FieldOfView(), 60.0f);
    ExpectEnded();
}

TEST_F(CameraTest, AStaticObjectStaysPutWhileItsParentMoves) {
    auto& parent = world.CreateObject("Parent");
    parent.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    auto& child = world.CreateObject("Pinned", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    child.AddComponent<XObjectStatic>();
    // The first frame comes before the parent moves, so the component meets the child at (1, 2, 3)
    // + (1, 0, 0) = (2, 2, 3), the position it must hold.
    world.Step(kFrameStep);
    for (glm::vec3 to : {glm::vec3{10.0f, 0.0f, 0.0f}, glm::vec3{-4.0f, 7.0f, 1.0f}}) {
        // Without the component, the first move would carry the child to (11, 0, 0).
        parent.GetTransform().SetPosition(to);
        world.Step(kFrameStep);
        EXPECT_EQ(child.GetTransform().Position(), glm::vec3(2.0f, 2.0f, 3.0f));
    }
}

TEST_F(CameraTest, SceneDataPlacesTheComponentsWithTheirSettings) {
    auto tpl = engine::Template::Parse(R"({"name": "Rig", "components": [
        {"type": "XCameraHFOV", "m_vFov": 45},
        {"type": "XCameraTweenFOV", "m_timeDelta": 2.5},
        {"type": "XObjectStatic"}]})",
                                       "Rig.json");
    auto& rig = engine::Instantiate(*tpl);
    ASSERT_TRUE(rig.GetComponent<XObjectStatic>());
    EXPECT_EQ(rig.GetComponent<XCameraHFOV>()->m_vFov, 45.0f);
    EXPECT_EQ(rig.GetComponent<XCameraTweenFOV>()->m_timeDelta, 2.5f);
    // Objects built directly show the defaults, 90 and 1, which proves that the 45 and 2.5 above
    // came from the scene data.
    EXPECT_EQ(XCameraHFOV().m_vFov, 90.0f);
    EXPECT_EQ(XCameraTweenFOV().m_timeDelta, 1.0f);
}

}  // namespace
