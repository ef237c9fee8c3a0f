// Every shipped level on every screen shape the game meets: the camera the shipped scene
// sets up frames the level's whole extent (grounds, walls, shelves, each piece at both ends
// of its path, with the margin) inside the safe area and below the labels of the game
// panel's top bar, as the real camera's matrices project it; on portrait screens at least
// as large beside the safe width as on the reference screen, in landscape filling most of
// the free room; and on the reference screen a level that fitted its old picture keeps it.
// The table of shares it prints is the framing table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "engine/ui/RectTransform.h"
#include "game/camera/CameraFraming.h"
#include "game/camera/XCameraHFOV.h"
#include "game/model/XModelGame.h"
#include "game/play/XMap.h"
#include "tests/fixtures/SceneLayout.h"

namespace {

using namespace gametest;

struct ScreenShape {
    const char* name;
    glm::ivec2 size;
    glm::vec4 insets;  // left, bottom, right, top
};

// The rows of the layout test's table.
const ScreenShape kShapes[] = {
    {"720x1280", {720, 1280}, {}},     {"1080x1920", {1080, 1920}, {}},
    {"1440x3200", {1440, 3200}, {}},   {"1170x2532 notch", {1170, 2532}, {0, 102, 0, 141}},
    {"360x800", {360, 800}, {}},       {"820x1180", {820, 1180}, {}},
    {"768x1024 3:4", {768, 1024}, {}}, {"1080x2520 9:21", {1080, 2520}, {0, 63, 0, 110}},
    {"1280x720", {1280, 720}, {}},     {"844x390 notch", {844, 390}, {47, 21, 47, 0}},
    {"1920x1080", {1920, 1080}, {}},
};

// The labels and buttons along the game panel's top: the level must stay below them.
const char* const kTopBar[] = {"GamePanel/LevelInfo",        "GamePanel/LeftInfo",
                               "GamePanel/LeftInfo/Caption", "GamePanel/SettingButton",
                               "GamePanel/RankButton",       "GamePanel/CloseButton"};

// What the real camera shows of a box, in pixels: the rectangle around its projected
// corners.
engine::Rect2D Project(const FramingBox& box, const CameraFrame& frame, glm::vec2 screen,
                       engine::World& world) {
    auto& object = world.CreateObject("Probe camera");
    object.GetTransform().SetPosition(frame.position);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.SetMain(false);
    camera.SetFieldOfView(frame.fieldOfView);
    const glm::mat4 m = camera.ProjectionMatrix(screen.x / screen.y) * camera.ViewMatrix();
    glm::vec2 low(1e9f), high(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p((corner & 1) ? box.max.x : box.min.x,
                          (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z, 1.0f);
        const glm::vec4 clip = m * p;
        const glm::vec2 pixel = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * screen;
        low = glm::min(low, pixel);
        high = glm::max(high, pixel);
    }
    engine::Destroy(object);
    return {low, high - low};
}

class FramingTest : public GameFixture {
protected:
    FramingTest() {
        engine::Resources::SetRoot(engine::Resources::DefaultRoot());
        // The camera's settings as the shipped scene gives them.
        fixtures::SceneLayout scene;
        engine::GameObject* camera = scene.Find("Main Camera");
        const auto* view = camera ? camera->GetComponent<XCameraHFOV>() : nullptr;
        if (view) {
            rules.home = camera->GetTransform().Position();
            rules.referenceFov = view->m_vFov;
            rules.topBar = view->m_topBar;
            rules.margin = view->m_margin;
        }
        found = view != nullptr;
    }

    FramingBox ExtentOf(int level) {
        auto tpl = engine::Resources::Load<engine::Template>("Level/Map" + std::to_string(level));
        EXPECT_TRUE(tpl) << "level " << level;
        if (!tpl) return {};
        auto& root = engine::Instantiate(*tpl);
        const XMap* map = root.GetComponentInChildren<XMap>();
        EXPECT_NE(map, nullptr);
        const MapExtent e = map ? map->Extent() : MapExtent{};
        engine::Destroy(root);
        return {e.min, e.max};
    }

    FramingRules rules;
    bool found = false;
};

TEST_F(FramingTest, EveryLevelIsWholeInViewAndUsesTheRoomOnEveryScreen) {
    ASSERT_TRUE(found) << "the scene's Main Camera has no XCameraHFOV";
    fixtures::SceneLayout scene;
    auto& layout = scene.World().GetSystem<engine::Screen>();
    std::string table = "level";
    for (const ScreenShape& shape : kShapes) table += std::string(" | ") + shape.name;
    table += "\n";

    for (int level = 1; level <= XModelGame::LevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const FramingBox extent = ExtentOf(level);
        ASSERT_FALSE(extent.IsEmpty());
        FramingBox withMargin = extent;
        withMargin.min -= glm::vec3(rules.margin, rules.margin, 0.0f);
        withMargin.max += glm::vec3(rules.margin, rules.margin, 0.0f);
        table += std::to_string(level);

        // The old picture on the reference screen: the camera at home, the reference angle.
        const glm::vec2 reference(720.0f, 1280.0f);
        const engine::Rect2D old =
            Project(withMargin, {rules.home, rules.referenceFov}, reference, world);
        const bool fittedBefore = old.min.x >= 0.0f && old.Max().x <= reference.x &&
                                  old.min.y >= 0.0f && old.Max().y <= reference.y - rules.topBar;
        const CameraFrame atReference = FrameBox(extent, rules, reference, glm::vec4(0.0f));
        if (fittedBefore) {
            EXPECT_EQ(atReference.position, rules.home);
            EXPECT_EQ(atReference.fieldOfView, rules.referenceFov);
        }
        const float referenceShare =
            Project(extent, atReference, reference, world).size.x / reference.x;

        for (const ScreenShape& shape : kShapes) {
            SCOPED_TRACE(shape.name);
            layout.SetSize(shape.size.x, shape.size.y);
            layout.SetSafeAreaInsets(shape.insets);
            const glm::vec2 size(shape.size);
            const CameraFrame frame = FrameBox(extent, rules, size, shape.insets);
            const engine::Rect2D seen = Project(withMargin, frame, size, world);
            const engine::Rect2D drawn = Project(extent, frame, size, world);

            // Inside the safe area, below every element of the top bar.
            const glm::vec2 safeMin(shape.insets.x, shape.insets.y);
            const glm::vec2 safeMax = size - glm::vec2(shape.insets.z, shape.insets.w);
            float barBottom = safeMax.y;
            for (const char* path : kTopBar)
                barBottom = std::min(barBottom, scene.ScreenRect(path).min.y);
            constexpr float kSlack = 0.5f;  // pixels of rounding
            EXPECT_GE(seen.min.x, safeMin.x - kSlack);
            EXPECT_GE(seen.min.y, safeMin.y - kSlack);
            EXPECT_LE(seen.Max().x, safeMax.x + kSlack);
            EXPECT_LE(seen.Max().y, barBottom + kSlack);

            const glm::vec2 free(safeMax.x - safeMin.x, barBottom - safeMin.y);
            const float fill = std::max(drawn.size.x / free.x, drawn.size.y / free.y);
            const bool portrait = safeMax.y - safeMin.y >= safeMax.x - safeMin.x;
            if (portrait)
                EXPECT_GE(drawn.size.x / (safeMax.x - safeMin.x), referenceShare * 0.999f)
                    << "drawn smaller beside the safe width than on the reference screen";
            else
                EXPECT_GE(fill, 0.70f) << "the level leaves most of the free room empty";
            char cell[32];
            std::snprintf(cell, sizeof cell, " | %.0f%% / %.0f%%",
                          100.0f * drawn.size.x / (safeMax.x - safeMin.x), 100.0f * fill);
            table += cell;
        }
        table += "\n";
    }
    // Each cell: the extent's width as a share of the safe width / its share of the free
    // room in the dimension that binds.
    std::printf("%s", table.c_str());
}

// The component follows the screen: a map framed on one screen is framed again, as
// FrameBox says, after the screen turns and after its safe area changes.
TEST_F(FramingTest, TheCameraFramesTheMapAgainWhenTheScreenChanges) {
    auto& screen = world.GetSystem<engine::Screen>();
    screen.SetSize(720, 1280);
    auto& cameraObject = world.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition(rules.home);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    auto& view = cameraObject.AddComponent<XCameraHFOV>();
    view.m_vFov = rules.referenceFov;
    world.Step(kFrameStep);
    EXPECT_NEAR(camera.FieldOfView(), rules.referenceFov, 1e-3f);

    const FramingBox extent = ExtentOf(28);
    XGame::Controller().SendEvent("FrameMap", extent.min.x, extent.min.y, extent.min.z,
                                  extent.max.x, extent.max.y, extent.max.z);
    struct Step {
        glm::ivec2 size;
        glm::vec4 insets;
    };
    for (const Step& step :
         {Step{{720, 1280}, {}}, Step{{1280, 720}, {}}, Step{{1170, 2532}, {0, 102, 0, 141}},
          Step{{844, 390}, {47, 21, 47, 0}}}) {
        SCOPED_TRACE(testing::Message() << step.size.x << "x" << step.size.y);
        screen.SetSize(step.size.x, step.size.y);
        screen.SetSafeAreaInsets(step.insets);
        world.Step(kFrameStep);
        const CameraFrame want = FrameBox(extent, view.Rules(), glm::vec2(step.size), step.insets);
        EXPECT_NEAR(camera.FieldOfView(), want.fieldOfView, 1e-3f);
        EXPECT_EQ(cameraObject.GetTransform().Position(), want.position);
    }
}

}  // namespace
