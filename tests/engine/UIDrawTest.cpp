// What a canvas puts in the draw list: order, colours and alpha, sprites, text.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "engine/core/World.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

class UIDrawTest : public ::testing::Test {
protected:
    UIDrawTest() {
        canvas.AddComponent<Canvas>();
        world.GetSystem<CanvasDrawList>().KeepFilled();
    }

    template <class G = Image>
    G& Element(const char* name, GameObject& parent, glm::vec2 size = {100, 100},
               glm::vec4 color = glm::vec4(1.0f)) {
        GameObject& go = world.CreateObject(name, &parent.GetTransform());
        go.AddComponent<RectTransform>().SetSizeDelta(size);
        G& g = go.AddComponent<G>();
        g.SetColor(color);
        return g;
    }
    const std::vector<CanvasQuad>& Frame() {
        world.Step(0.02f);
        return world.GetSystem<CanvasDrawList>().Quads();
    }
    // Draw order read back by each quad's red channel.
    std::vector<float> Reds() {
        std::vector<float> out;
        for (const CanvasQuad& q : Frame()) out.push_back(q.color.r);
        return out;
    }

    World world;
    GameObject& canvas = world.CreateObject("Canvas");
};

// Nobody draws a headless world's canvases, so nobody lays them out into quads.
TEST(UIDrawList, IsLeftEmptyInAWorldThatDrawsNothing) {
    World world;
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& element = world.CreateObject("Element", &canvas.GetTransform());
    element.AddComponent<RectTransform>().SetSizeDelta({100, 100});
    element.AddComponent<Image>();
    world.Step(0.02f);
    EXPECT_TRUE(world.GetSystem<CanvasDrawList>().Quads().empty());
    world.GetSystem<CanvasDrawList>().KeepFilled();
    world.Step(0.02f);
    EXPECT_EQ(world.GetSystem<CanvasDrawList>().Quads().size(), 1u);
}

TEST_F(UIDrawTest, DrawOrderIsHierarchyOrderParentsFirstSiblingsInOrder) {
    Image& a = Element("A", canvas, {100, 100}, {0.1f, 1, 1, 1});
    Element("A1", a.GetGameObject(), {50, 50}, {0.2f, 1, 1, 1});
    Image& b = Element("B", canvas, {100, 100}, {0.3f, 1, 1, 1});
    Image& c = Element("C", canvas, {100, 100}, {0.4f, 1, 1, 1});
    EXPECT_EQ(Reds(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    c.GetTransform().SetAsFirstSibling();  // brought to the back, as view navigation does
    b.SetEnabled(false);                   // a disabled image is not drawn
    EXPECT_EQ(Reds(), (std::vector<float>{0.4f, 0.1f, 0.2f}));

    a.GetGameObject().SetActive(false);  // nor is anything of an inactive object
    b.SetEnabled(true);
    EXPECT_EQ(Reds(), (std::vector<float>{0.4f, 0.3f}));

    // A second canvas with a higher sorting order draws over the first.
    GameObject& overlay = world.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().SetSortingOrder(1);
    Element("O", overlay, {10, 10}, {0.9f, 1, 1, 1});
    canvas.GetComponent<Canvas>()->SetSortingOrder(2);
    EXPECT_EQ(Reds(), (std::vector<float>{0.9f, 0.4f, 0.3f}));
}

TEST_F(UIDrawTest, CanvasGroupAlphaMultipliesThroughItsSubtree) {
    GameObject& outer = world.CreateObject("Outer", &canvas.GetTransform());
    outer.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Image& plain = Element("Plain", outer, {100, 100}, {1.0f, 0.5f, 0.25f, 0.8f});
    GameObject& inner = Element("Inner", outer).GetGameObject();
    inner.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    Element("Deep", inner, {100, 100}, {1, 1, 1, 0.5f});
    Element("Outside", canvas, {100, 100}, {1, 1, 1, 0.5f});

    auto quads = Frame();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].color, glm::vec4(1.0f, 0.5f, 0.25f, 0.4f));  // colour kept, alpha 0.8 x 0.5
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.25f);  // Inner's own image: 1 x 0.5 x 0.5
    EXPECT_FLOAT_EQ(quads[2].color.a, 0.125f);
    EXPECT_FLOAT_EQ(quads[3].color.a, 0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(plain.GetTransform()), 0.5f);

    inner.GetComponent<CanvasGroup>()->SetEnabled(false);
    EXPECT_FLOAT_EQ(Frame()[2].color.a, 0.25f);
    // Nothing transparent is drawn.
    outer.GetComponent<CanvasGroup>()->SetAlpha(0.0f);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(UIDrawTest, ImagesDrawTheirSpriteRectangleAtTheirScreenPlace) {
    auto texture =
        std::make_shared<Texture>("atlas", 200, 100, std::vector<uint8_t>(200 * 100 * 4, 255));
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = texture;
    sprite->rect = {50, 25, 100, 50};  // the middle of the atlas, 2:1
    Image& image = Element("Picture", canvas, {200, 200});
    image.SetSprite(sprite);
    Element("Flat", canvas, {20, 10});

    auto quads = Frame();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, texture);
    EXPECT_EQ(quads[0].uv, glm::vec4(0.25f, 0.25f, 0.75f, 0.75f));
    EXPECT_EQ(quads[0].min, glm::vec2(260, 540));
    EXPECT_EQ(quads[0].max, glm::vec2(460, 740));
    EXPECT_EQ(quads[1].texture, nullptr);  // no sprite: a flat colour
    EXPECT_EQ(quads[1].min, glm::vec2(350, 635));

    image.SetPreserveAspect(true);
    quads = Frame();
    EXPECT_EQ(quads[0].min, glm::vec2(260, 590));
    EXPECT_EQ(quads[0].max, glm::vec2(460, 690));

    image.SetNativeSize();
    EXPECT_EQ(image.GetRectTransform()->SizeDelta(), glm::vec2(100, 50));
}

TEST_F(UIDrawTest, TextRendersLazilyIntoATextureAndOnlyAgainWhenItChanges) {
    Text& label = Element<Text>("Label", canvas, {400, 100}, {1, 0, 0, 1});
    label.SetFontSize(40);
    label.SetText("Level 12");
    EXPECT_EQ(label.RenderCount(), 0);  // data only, until drawn

    auto quads = Frame();
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_TRUE(quads[0].texture);
    const Texture& t = *quads[0].texture;
    EXPECT_GT(t.Width(), t.Height());
    EXPECT_GE(t.Height(), 40);
    EXPECT_LT(t.Height(), 80);
    ASSERT_EQ(t.Pixels().size(), size_t(t.Width()) * size_t(t.Height()) * 4);
    int inked = 0;
    for (size_t i = 3; i < t.Pixels().size(); i += 4) inked += t.Pixels()[i] > 128;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(quads[0].color, glm::vec4(1, 0, 0, 1));
    // Centred in its rectangle, on whole pixels, at the rendered size.
    EXPECT_EQ(quads[0].max - quads[0].min, glm::vec2(t.Width(), t.Height()));
    EXPECT_NEAR((quads[0].min.x + quads[0].max.x) / 2, 360, 0.5f);
    EXPECT_NEAR((quads[0].min.y + quads[0].max.y) / 2, 640, 0.5f);
    EXPECT_EQ(quads[0].min, glm::round(quads[0].min));

    const int width = t.Width();
    Frame();
    label.SetColor({0, 1, 0, 1});
    Frame();
    EXPECT_EQ(label.RenderCount(), 1);  // same text and size: cached
    label.SetText("Level 128");
    quads = Frame();
    EXPECT_EQ(label.RenderCount(), 2);
    EXPECT_GT(quads[0].texture->Width(), width);

    // A smaller window renders at the pixel size the canvas scale calls for.
    world.GetSystem<Screen>().SetSize(360, 640);
    quads = Frame();
    EXPECT_EQ(label.RenderCount(), 3);
    EXPECT_LT(quads[0].texture->Height(), 40);

    label.SetAlignment(TextAnchor::UpperLeft);
    quads = Frame();
    EXPECT_EQ(quads[0].min.x, 80);   // the rectangle's left edge: 180 - 200 x 0.5
    EXPECT_EQ(quads[0].max.y, 345);  // its top edge: 320 + 50 x 0.5

    label.SetText("");
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(label.RenderedTexture(), nullptr);
}

TEST_F(UIDrawTest, MultiLineTextIsTallerThanOneLine) {
    Text& label = Element<Text>("Label", canvas);
    label.SetText("One");
    auto one = label.RenderedTexture();
    ASSERT_TRUE(one);
    const int oneHeight = one->Height();
    label.SetText("One\nTwo");
    auto two = label.RenderedTexture();
    ASSERT_TRUE(two);
    EXPECT_GT(two->Height(), oneHeight * 3 / 2);
}

// The loading panel's case: a nested canvas that overrides sorting at a negative order is
// laid out in its parent but drawn as a layer behind the world; everything else stays in
// front, in the layers' order.
class UILayerDrawTest : public UIDrawTest {
protected:
    UILayerDrawTest() {
        Element("Front A", canvas, {100, 100}, {0.1f, 1, 1, 1});
        // A panel 200 x 100 units, 100 right of the centre, under a half-alpha group.
        GameObject& panel = Element("Panel", canvas, {200, 100}, {0.2f, 1, 1, 1}).GetGameObject();
        panel.GetComponent<RectTransform>()->SetAnchoredPosition({100, 0});
        panel.AddComponent<CanvasGroup>().SetAlpha(0.5f);
        GameObject& back = world.CreateObject("Background", &panel.GetTransform());
        back.AddComponent<RectTransform>().SetAnchors({0, 0}, {1, 1});
        back.GetComponent<RectTransform>()->SetSizeDelta({0, 0});
        behind = &back.AddComponent<Canvas>();
        behind->SetOverrideSorting(true);
        behind->SetSortingOrder(-1);
        Element("Picture", back, {50, 50}, {0.3f, 1, 1, 1});
        Element("Stars", back, {10, 10}, {0.4f, 1, 1, 1});
        Element("Front B", panel, {100, 100}, {0.5f, 1, 1, 1});
    }
    std::vector<float> Reds(std::span<const CanvasQuad> quads) {
        std::vector<float> out;
        for (const CanvasQuad& q : quads) out.push_back(q.color.r);
        return out;
    }
    Canvas* behind = nullptr;
};

TEST_F(UILayerDrawTest, ANegativeLayerIsDrawnBehindAndLaidOutInItsParent) {
    Frame();
    const CanvasDrawList& list = world.GetSystem<CanvasDrawList>();
    EXPECT_EQ(Reds(list.Behind()), (std::vector<float>{0.3f, 0.4f}));
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.5f}));
    // Placed inside the panel (centred at 360 + 100, 640), alpha from the group above it.
    const CanvasQuad& picture = list.Behind()[0];
    EXPECT_EQ(picture.min, glm::vec2(435, 615));
    EXPECT_EQ(picture.max, glm::vec2(485, 665));
    EXPECT_FLOAT_EQ(picture.color.a, 0.5f);

    // Without the flag, or with the canvas disabled, it is part of its parent's layer.
    behind->SetOverrideSorting(false);
    Frame();
    EXPECT_TRUE(list.Behind().empty());
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    behind->SetOverrideSorting(true);
    behind->SetEnabled(false);
    Frame();
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    behind->SetEnabled(true);

    // An inactive layer draws nothing; so does a layer under a disabled root canvas.
    behind->GetGameObject().SetActive(false);
    Frame();
    EXPECT_TRUE(list.Behind().empty());
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.5f}));
    behind->GetGameObject().SetActive(true);
    canvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_TRUE(Frame().empty());
}

TEST_F(UILayerDrawTest, LayersDrawInSortingOrderThenInTheOrderTheyWereEnabled) {
    // A second root canvas above the first, and a nested layer above both.
    GameObject& overlay = world.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().SetSortingOrder(2);
    Element("Overlay image", overlay, {10, 10}, {0.6f, 1, 1, 1});
    GameObject& popup = world.CreateObject("Popup", &canvas.GetTransform());
    popup.AddComponent<RectTransform>();
    Canvas& popupCanvas = popup.AddComponent<Canvas>();
    popupCanvas.SetOverrideSorting(true);
    popupCanvas.SetSortingOrder(3);
    Element("Popup image", popup, {10, 10}, {0.7f, 1, 1, 1});
    // Behind the world, -2 before -1.
    GameObject& sky = world.CreateObject("Sky", &canvas.GetTransform());
    sky.AddComponent<RectTransform>();
    Canvas& skyCanvas = sky.AddComponent<Canvas>();
    skyCanvas.SetOverrideSorting(true);
    skyCanvas.SetSortingOrder(-2);
    Element("Sky image", sky, {10, 10}, {0.8f, 1, 1, 1});

    Frame();
    const CanvasDrawList& list = world.GetSystem<CanvasDrawList>();
    EXPECT_EQ(Reds(list.Behind()), (std::vector<float>{0.8f, 0.3f, 0.4f}));
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f, 0.7f}));

    // Equal orders: the one enabled later draws later.
    popupCanvas.SetSortingOrder(2);
    Frame();
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f, 0.7f}));
    overlay.SetActive(false);
    overlay.SetActive(true);
    Frame();
    EXPECT_EQ(Reds(list.Front()), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.7f, 0.6f}));

    // Every layer in front: the behind run is empty, not missing.
    skyCanvas.SetSortingOrder(0);
    behind->SetSortingOrder(0);
    Frame();
    EXPECT_TRUE(list.Behind().empty());
    EXPECT_EQ(list.Front().size(), 8u);
}

}  // namespace

// Labels asked for during a frame are drawn as text quads over every canvas layer: the
// unplaced ones down a column from the top-left corner, the placed ones where asked, a
// panel behind those that want one, and a text that stays the same keeps its picture.
TEST_F(UIDrawTest, ImmediateLabelsAreDrawnOverTheCanvasWithTheEnginesText) {
    Element("Panel", canvas, {720, 1280});
    struct Overlay : Component {
        std::vector<std::pair<std::optional<glm::vec2>, GuiStyle>> labels;
        std::string text = "FPS : 60.00";
        void Update() override {
            for (auto& [at, style] : labels)
                at ? ImmediateGui::Current().Label(*at, text, style)
                   : ImmediateGui::Current().Label(text, style);
        }
    };
    auto& overlay = world.CreateObject("Overlay").AddComponent<Overlay>();
    const GuiStyle red{false, {1, 0, 0, 1}, 40};
    const GuiStyle panel{true, {1, 1, 1, 1}, 20};
    overlay.labels = {{std::nullopt, red}, {glm::vec2(100, 300), panel}, {std::nullopt, red}};
    const float screenTop = float(world.GetSystem<Screen>().Height());

    const std::vector<CanvasQuad> first = Frame();
    // The canvas's image, two red labels and a panelled one: its panel, then its text.
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0].texture, nullptr);
    const CanvasQuad &top = first[1], &back = first[2], &placed = first[3], &under = first[4];
    ASSERT_TRUE(top.texture && placed.texture && under.texture);
    EXPECT_EQ(top.color, glm::vec4(1, 0, 0, 1));
    // A label's size is its line height: the text picture is about that tall.
    EXPECT_NEAR(top.max.y - top.min.y, 40.0f, 3.0f);
    EXPECT_NEAR(placed.max.y - placed.min.y, 20.0f, 2.0f);
    EXPECT_EQ(top.min.x, ImmediateGui::kMargin);
    EXPECT_EQ(top.max.y, screenTop - ImmediateGui::kMargin);
    // The second unplaced label flows under the first; the placed one does not move them.
    EXPECT_EQ(under.max.y, top.min.y - ImmediateGui::kSpacing);
    EXPECT_EQ(placed.min.x, 100.0f);
    EXPECT_EQ(placed.max.y, screenTop - 300.0f);
    EXPECT_EQ(back.texture, nullptr);
    EXPECT_EQ(back.color, ImmediateGui::kBackground);
    EXPECT_EQ(back.min, placed.min);
    EXPECT_EQ(back.max, placed.max);

    // The same text and size share one picture, from frame to frame as well.
    EXPECT_EQ(top.texture, under.texture);
    EXPECT_EQ(Frame()[1].texture, top.texture);
    overlay.text = "FPS : 59.00";
    EXPECT_NE(Frame()[1].texture, top.texture);
    // A frame without labels draws none.
    overlay.labels.clear();
    EXPECT_EQ(Frame().size(), 1u);
}

// A frame is complete when it shows something and every visible caption has its words: the
// moment the first screen's timing waits for.
TEST_F(UIDrawTest, AFrameIsCompleteOnceEveryVisibleCaptionHasItsText) {
    auto& list = world.GetSystem<CanvasDrawList>();
    struct Overlay : Component {
        void Update() override { ImmediateGui::Current().Label("FPS : 60.00", GuiStyle{}); }
    };
    world.CreateObject("Overlay").AddComponent<Overlay>();
    Frame();
    EXPECT_FALSE(list.Complete()) << "nothing shown but an overlay";
    Element("Picture", canvas);
    Text& caption = Element<Text>("Caption", canvas, {300, 60});
    Frame();
    EXPECT_FALSE(list.Complete()) << "a caption without its words";
    caption.SetAlpha(0.0f);
    Frame();
    EXPECT_TRUE(list.Complete()) << "an invisible caption is not waited for";
    caption.SetAlpha(1.0f);
    caption.SetText("Play");
    Frame();
    EXPECT_TRUE(list.Complete());
    caption.SetText("");
    Frame();
    EXPECT_FALSE(list.Complete());
}
