// Rect layout on different window shapes, and screen points back to element space.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/resources/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

void ExpectRect(const std::optional<Rect2D>& r, glm::vec2 min, glm::vec2 max) {
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->min.x, min.x, 1e-3f);
    EXPECT_NEAR(r->min.y, min.y, 1e-3f);
    EXPECT_NEAR(r->Max().x, max.x, 1e-3f);
    EXPECT_NEAR(r->Max().y, max.y, 1e-3f);
}

class UILayoutTest : public ::testing::Test {
protected:
    UILayoutTest() { canvas.AddComponent<Canvas>(); }

    RectTransform& Element(const char* name, Transform& parent, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec2 size, glm::vec2 position,
                           glm::vec2 pivot = {0.5f, 0.5f}) {
        auto& rt = world.CreateObject(name, &parent).AddComponent<RectTransform>();
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        rt.SetPivot(pivot);
        return rt;
    }

    World world;
    GameObject& canvas = world.CreateObject("Canvas");
};

TEST_F(UILayoutTest, PortraitLayoutKeepsItsAnchorsOnEveryWindowShape) {
    canvas.GetComponent<Canvas>()->SetScaleMode(CanvasScaleMode::MatchWidthOrHeight);
    Transform& root = canvas.GetTransform();
    RectTransform& background = Element("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& corner = Element("Corner", root, {1, 1}, {1, 1}, {100, 50}, {-20, -20}, {1, 1});
    RectTransform& centre = Element("Centre", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0});
    // A bar along the bottom with 10 units of margin, and a child in its right half.
    RectTransform& bar = Element("Bar", root, {0, 0}, {1, 0}, {-20, 80}, {0, 10}, {0.5f, 0});
    RectTransform& half = Element("Half", bar.GetTransform(), {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});

    // Matching the height: the canvas is always 1280 units tall.
    struct Shape {
        int width, height;
        float scale;
    } shapes[] = {{720, 1280, 1.0f}, {1440, 1280, 1.0f}, {360, 640, 0.5f}, {720, 1600, 1.25f}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        world.GetSystem<Screen>().SetSize(s.width, s.height);
        const glm::vec2 screen(s.width, s.height);
        const float k = s.scale;
        EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->ScaleFactor(), k);
        EXPECT_FLOAT_EQ(canvas.GetComponent<Canvas>()->Size().y, 1280.0f);
        ExpectRect(background.ScreenRect(), {0, 0}, screen);
        ExpectRect(corner.ScreenRect(), screen - k * glm::vec2(120, 70),
                   screen - k * glm::vec2(20, 20));
        ExpectRect(centre.ScreenRect(), screen * 0.5f - k * glm::vec2(100, 50),
                   screen * 0.5f + k * glm::vec2(100, 50));
        ExpectRect(bar.ScreenRect(), k * glm::vec2(10, 10), {screen.x - k * 10, k * 90});
        ExpectRect(half.ScreenRect(), {screen.x * 0.5f, k * 10}, {screen.x - k * 10, k * 90});
        EXPECT_NEAR(half.Rect().size.x, (screen.x / k - 20) / 2, 1e-3f);
    }
}

TEST_F(UILayoutTest, MatchSettingBlendsWidthAndHeightInLogSpace) {
    Canvas& c = *canvas.GetComponent<Canvas>();
    c.SetScaleMode(CanvasScaleMode::MatchWidthOrHeight);
    world.GetSystem<Screen>().SetSize(1440, 640);  // twice as wide, half as tall
    const struct {
        float match, scale;
    } cases[] = {{0.0f, 2.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {-3.0f, 2.0f}, {7.0f, 0.5f}};
    for (auto [match, scale] : cases) {
        c.SetMatchWidthOrHeight(match);
        EXPECT_FLOAT_EQ(c.ScaleFactor(), scale) << "match " << match;
    }
    world.GetSystem<Screen>().SetSize(0, 0);  // a minimised window keeps a usable layout
    EXPECT_FLOAT_EQ(c.ScaleFactor(), 1.0f);
}

// The default rule: the reference rectangle fits whole inside the safe area (turned on a
// landscape one); a card placed inside it stays inside the safe area, a bar anchored to
// the top keeps to the safe area's top, a filling layer covers the whole screen, and a
// landscape place replaces only the values it sets.
TEST_F(UILayoutTest, TheReferenceFitsInsideTheSafeAreaAndTurnsOnLandscape) {
    Transform& root = canvas.GetTransform();
    RectTransform& card = Element("Card", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 1200}, {0, 0});
    RectTransform& top = Element("Top", root, {0, 1}, {1, 1}, {0, 100}, {0, 0}, {0.5f, 1});
    RectTransform& fill = Element("Fill", top.GetTransform(), {0, 0}, {0, 0}, {10, 10}, {5, 5});
    fill.SetFillScreen(true);
    // Written as scene data: its landscape place moves it right and keeps its size.
    const auto setLandscape = Template::Parse(
        R"({"name": "L", "components": [{"type": "RectTransform", "m_sizeDelta": [200, 100],
             "m_anchoredPosition": [0, 300], "m_landscapeAnchoredPosition": [400, 0]}]})",
        "landscape.json");
    RectTransform& turned = *Instantiate(*setLandscape, &root).GetComponent<RectTransform>();

    struct Shape {
        glm::vec2 screen;
        glm::vec4 insets;  // left, bottom, right, top
        float scale;
        bool landscape;
    } shapes[] = {
        {{720, 1280}, {}, 1.0f, false},
        {{1440, 3200}, {}, 2.0f, false},                  // 9:20: room above and below
        {{1170, 2532}, {0, 102, 0, 141}, 1.625f, false},  // a notched phone at 3x
        {{1536, 2048}, {}, 1.6f, false},                  // 3:4: room at the sides
        {{1280, 720}, {}, 1.0f, true},
        {{2532, 1170}, {141, 63, 141, 0}, 1.5375f, true},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.screen.x << "x" << s.screen.y);
        world.GetSystem<Screen>().SetSize(int(s.screen.x), int(s.screen.y));
        world.GetSystem<Screen>().SetSafeAreaInsets(s.insets);
        const CanvasFit fit = canvas.GetComponent<Canvas>()->Fit();
        EXPECT_NEAR(fit.scale, s.scale, 1e-4f);
        EXPECT_EQ(fit.landscape, s.landscape);
        const glm::vec2 safeMin(s.insets.x, s.insets.y);
        const glm::vec2 safeMax = s.screen - glm::vec2(s.insets.z, s.insets.w);
        const glm::vec2 centre = (safeMin + safeMax) * 0.5f;
        const float k = s.scale;
        if (!s.landscape)
            ExpectRect(card.ScreenRect(), centre - k * glm::vec2(350, 600),
                       centre + k * glm::vec2(350, 600));
        ExpectRect(top.ScreenRect(), {safeMin.x, safeMax.y - k * 100}, safeMax);
        ExpectRect(fill.ScreenRect(), {0, 0}, s.screen);
        const glm::vec2 place = s.landscape ? glm::vec2(400, 0) : glm::vec2(0, 300);
        ExpectRect(turned.ScreenRect(), centre + k * (place - glm::vec2(100, 50)),
                   centre + k * (place + glm::vec2(100, 50)));
    }
}

TEST_F(UILayoutTest, TransformOffsetsAndScalesAnElementAboutItsPivot) {
    RectTransform& panel = Element("Panel", canvas.GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& ring =
        Element("Ring", panel.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    ring.GetTransform().SetLocalPosition({50, -100, 0});
    ring.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
    // Pivot at (360 + 50, 640 - 100); 30 units across.
    ExpectRect(ring.ScreenRect(), {395, 525}, {425, 555});
    // The rectangle itself is unscaled: scale is the Transform's business.
    EXPECT_EQ(ring.Rect().size, glm::vec2(100, 100));
}

TEST_F(UILayoutTest, ScreenPointToLocalPointInRectangle) {
    world.GetSystem<Screen>().SetSize(1440, 2560);
    RectTransform& panel = Element("Panel", canvas.GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& box =
        Element("Box", panel.GetTransform(), {0, 0}, {0, 0}, {200, 100}, {100, 200}, {0, 0});
    box.GetTransform().SetLocalScale({2, 2, 1});
    box.GetTransform().SetLocalEulerAngles({0, 0, 90});
    const struct {
        const RectTransform* rect;
        glm::vec2 screen;
        glm::vec2 local;
        bool inside;
    } cases[] = {
        {&panel, {720, 1280}, {0, 0}, true},
        {&panel, {0, 0}, {-360, -640}, true},
        {&panel, {1440 + 200, 1280}, {460, 0}, false},  // off the rectangle, still on its plane
        // Box pivot at canvas (-260, -440) = screen (200, 400); turned a quarter, then
        // doubled: local +x goes up the screen, local +y to the left, 4 px per unit.
        {&box, {200, 400}, {0, 0}, true},
        {&box, {200, 400 + 4 * 150}, {150, 0}, true},
        {&box, {200 - 4 * 80, 400 + 4 * 10}, {10, 80}, true},
        {&box, {200 + 4, 400}, {0, -1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.rect->GetGameObject().Name() << " " << c.screen.x << "," << c.screen.y);
        glm::vec2 local{-999.0f};
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*c.rect, c.screen, nullptr, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
        EXPECT_EQ(RectangleContainsScreenPoint(*c.rect, c.screen), c.inside);
    }
}

TEST_F(UILayoutTest, NoConversionOffACanvasOrThroughACollapsedElement) {
    auto& loose = world.CreateObject("Loose").AddComponent<RectTransform>();
    RectTransform& flat =
        Element("Flat", canvas.GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    flat.GetTransform().SetLocalScale({0, 1, 1});
    const glm::vec2 untouched{7, 7};
    for (const RectTransform* rect : {&loose, &flat}) {
        glm::vec2 local = untouched;
        EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*rect, {360, 640}, nullptr, local));
        EXPECT_EQ(local, untouched);
        EXPECT_FALSE(RectangleContainsScreenPoint(*rect, {360, 640}));
    }
    EXPECT_FALSE(loose.ScreenRect().has_value());
    // A disabled canvas lays nothing out.
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    flat.GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_FALSE(flat.ScreenRect().has_value());
}

}  // namespace
