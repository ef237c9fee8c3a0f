// Every screen shape the game meets, laid out by the real UI code from the shipped scene:
// on each, every button, card and label of every panel lies inside the screen's safe
// area, at a readable size, without covering another; a panel's labels lie on its card's
// face and its buttons on the card; full-screen layers cover the whole screen. One scene is loaded
// and the screen resized under it, as a window resize does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/panels/XLevelPage.h"
#include "game/panels/XStarGroup.h"
#include "tests/fixtures/SceneLayout.h"

namespace {

using engine::GameObject;
using engine::Rect2D;

struct ScreenShape {
    const char* name;
    glm::ivec2 size;
    glm::vec4 insets;  // safe-area margins in pixels: left, bottom, right, top
};

// What the check looks at in one panel.
struct Element {
    std::string path;
    GameObject* object;
    Rect2D rect;
    bool button, label;
};

std::string PathOf(const GameObject& go) {
    std::string path = go.Name();
    for (const engine::Transform* t = go.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

bool IsBelow(const GameObject& inner, const GameObject& outer) {
    for (const engine::Transform* t = &inner.GetTransform(); t; t = t->Parent())
        if (&t->GetGameObject() == &outer) return true;
    return false;
}

// The level page an element is on, if any: hidden pages lie under the shown one.
const engine::Transform* PageOf(const GameObject& go) {
    for (const engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (t->GetComponent<XLevelPage>()) return t;
    return nullptr;
}

bool Inside(const Rect2D& r, glm::vec2 min, glm::vec2 max) {
    constexpr float kSlack = 0.01f;  // rounding of the layout's float arithmetic
    return r.min.x >= min.x - kSlack && r.min.y >= min.y - kSlack && r.Max().x <= max.x + kSlack &&
           r.Max().y <= max.y + kSlack;
}

// The card picture (art/ui/panel.svg) is 640 x 760 with its face 16 and 12 in from the
// edges: a label on the card keeps off that margin, or it sits on the rim.
Rect2D CardFace(const Rect2D& card) {
    const glm::vec2 margin = card.size * glm::vec2(16.0f / 640.0f, 12.0f / 760.0f);
    return {card.min + margin, card.size - 2.0f * margin};
}

bool Overlap(const Rect2D& a, const Rect2D& b) {
    constexpr float kTouch = 0.5f;  // edges that meet are no overlap
    return a.min.x + kTouch < b.Max().x && b.min.x + kTouch < a.Max().x &&
           a.min.y + kTouch < b.Max().y && b.min.y + kTouch < a.Max().y;
}

void Collect(GameObject& go, fixtures::SceneLayout& scene, std::vector<Element>& out,
             std::vector<GameObject*>& fills) {
    if (go.GetComponent<XStarGroup>()) return;  // the star field places its stars itself
    auto* rt = go.GetComponent<engine::RectTransform>();
    if (rt && rt->FillScreen()) fills.push_back(&go);
    const auto* image = go.GetComponent<engine::Image>();
    const bool button = go.GetComponent<engine::Button>() != nullptr;
    const bool label = go.GetComponent<engine::Text>() != nullptr;
    // A raycast image that is neither a button nor filling the screen is a card (or the
    // game panel's tap area), which must be whole on the screen.
    const bool card = image && image->RaycastTarget() && !button && !(rt && rt->FillScreen());
    if (rt && (button || label || card)) {
        auto rect = rt->ScreenRect();
        EXPECT_TRUE(rect) << PathOf(go) << " is not laid out";
        if (rect) out.push_back({PathOf(go), &go, *rect, button, label});
    }
    go.GetTransform().ForEachChild(
        [&](engine::Transform& child) { Collect(child.GetGameObject(), scene, out, fills); });
}

TEST(ScreenLayout, EveryPanelFitsEveryScreenShape) {
    const ScreenShape shapes[] = {
        {"720x1280 reference", {720, 1280}, {}},
        {"1080x1920 phone", {1080, 1920}, {}},
        {"1440x3200 9:20 phone", {1440, 3200}, {}},
        {"390x844 at 3x, notch and gesture bar", {1170, 2532}, {0, 102, 0, 141}},
        {"360x800 small phone", {360, 800}, {}},
        {"820x1180 tablet", {820, 1180}, {}},
        {"768x1024 3:4 tablet", {768, 1024}, {}},
        {"1080x2520 9:21 phone", {1080, 2520}, {0, 63, 0, 110}},
        {"1280x720 desktop window", {1280, 720}, {}},
        {"844x390 landscape phone", {844, 390}, {47, 21, 47, 0}},
        {"1920x1080 desktop window", {1920, 1080}, {}},
    };
    // Text below this many pixels is not read comfortably on any of these screens.
    constexpr float kMinTextPixels = 12.0f;

    fixtures::SceneLayout scene;
    GameObject* canvasObject = scene.Find("Canvas");
    ASSERT_NE(canvasObject, nullptr);
    const auto* canvas = canvasObject->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    auto& screen = scene.World().GetSystem<engine::Screen>();

    for (const ScreenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        screen.SetSize(shape.size.x, shape.size.y);
        screen.SetSafeAreaInsets(shape.insets);
        const glm::vec2 size(shape.size);
        const glm::vec2 safeMin(shape.insets.x, shape.insets.y);
        const glm::vec2 safeMax = size - glm::vec2(shape.insets.z, shape.insets.w);
        const float scale = canvas->ScaleFactor();

        int panels = 0;
        canvasObject->GetTransform().ForEachChild([&](engine::Transform& panelTransform) {
            GameObject& panel = panelTransform.GetGameObject();
            SCOPED_TRACE(panel.Name());
            ++panels;
            std::vector<Element> elements;
            std::vector<GameObject*> fills;
            Collect(panel, scene, elements, fills);
            EXPECT_FALSE(elements.empty() && fills.empty());
            for (const Element& e : elements) {
                EXPECT_TRUE(Inside(e.rect, safeMin, safeMax))
                    << e.path << " at (" << e.rect.min.x << ", " << e.rect.min.y << ") - ("
                    << e.rect.Max().x << ", " << e.rect.Max().y << ") leaves the safe area";
                if (e.label) {
                    const float pixels =
                        float(e.object->GetComponent<engine::Text>()->FontSize()) * scale;
                    EXPECT_GE(pixels, kMinTextPixels) << e.path;
                }
            }
            // Buttons and labels cover no other, except what they hold (a caption on its
            // button); tiles of a hidden page lie under the shown one by design.
            for (size_t i = 0; i < elements.size(); ++i) {
                for (size_t j = i + 1; j < elements.size(); ++j) {
                    const Element& a = elements[i];
                    const Element& b = elements[j];
                    if (!(a.button || a.label) || !(b.button || b.label)) continue;
                    if (IsBelow(*a.object, *b.object) || IsBelow(*b.object, *a.object)) continue;
                    if (PageOf(*a.object) != PageOf(*b.object)) continue;
                    EXPECT_FALSE(Overlap(a.rect, b.rect)) << a.path << " overlaps " << b.path;
                }
            }
            // A card holds everything its panel shows besides full-screen layers.
            GameObject* card = nullptr;
            panel.GetTransform().ForEachChild([&](engine::Transform& child) {
                if (child.GetGameObject().Name() == "Card") card = &child.GetGameObject();
            });
            if (card) {
                const Rect2D cardRect =
                    card->GetComponent<engine::RectTransform>()->ScreenRect().value();
                const Rect2D face = CardFace(cardRect);
                for (const Element& e : elements) {
                    if (e.object == card || e.object == &panel) continue;
                    if (e.label)
                        EXPECT_TRUE(Inside(e.rect, face.min, face.Max()))
                            << e.path << " at (" << e.rect.min.x << ", " << e.rect.min.y << ") - ("
                            << e.rect.Max().x << ", " << e.rect.Max().y
                            << ") is not on its card's face";
                    else
                        EXPECT_TRUE(Inside(e.rect, cardRect.min, cardRect.Max()))
                            << e.path << " leaves its card";
                }
            }
            for (GameObject* fill : fills) {
                auto rect = fill->GetComponent<engine::RectTransform>()->ScreenRect();
                ASSERT_TRUE(rect);
                EXPECT_TRUE(Inside(Rect2D{{0, 0}, size}, rect->min, rect->Max()))
                    << PathOf(*fill) << " does not cover the screen";
            }
        });
        EXPECT_GE(panels, 5);
    }
}

}  // namespace
