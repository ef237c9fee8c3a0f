// The tap hint stands over the level's picture, which may be as bright as a sun: its plate
// keeps it readable (WCAG contrast of at least 4.5:1) over any picture, portrait and
// landscape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/resources/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/il8n/XI18NLabel.h"

namespace {

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(glm::vec3 c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
double Contrast(glm::vec3 a, glm::vec3 b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// What the screen shows: a colour with its alpha over what lies below (blending happens on
// the stored values, as the renderer's does).
glm::vec3 Over(glm::vec4 top, glm::vec3 below) {
    return glm::vec3(top) * top.a + below * (1.0f - top.a);
}

class HintContrast : public gametest::GameFixture {};

TEST_F(HintContrast, TheTapHintReadsOverAnyPicture) {
    engine::World world;
    const auto roots = engine::LoadScene(
        engine::Resources::DefaultRoot().parent_path() / "scenes" / "Main.json", world);
    engine::Text* hint = nullptr;
    for (const auto& root : roots)
        for (Corvel::XI18NLabel* label : root->GetComponentsInChildren<Corvel::XI18NLabel>(true))
            if (label->Key() == "TapHint") hint = label->GetComponent<engine::Text>();
    ASSERT_NE(hint, nullptr);
    engine::Transform* parent = hint->GetGameObject().GetTransform().Parent();
    ASSERT_NE(parent, nullptr);
    engine::Image* plate = nullptr;
    parent->ForEachChild([&](engine::Transform& child) {
        if (child.GetGameObject().Name() == "HintPlate")
            plate = child.GetGameObject().GetComponent<engine::Image>();
    });
    ASSERT_NE(plate, nullptr) << "the tap hint has no plate behind it";

    // White and black pictures bound every other; the sun of the first level and a pale
    // winter sky are the brightest the game has.
    const glm::vec3 pictures[] = {{1, 1, 1}, {0, 0, 0}, {1, 0.93f, 0.55f}, {0.85f, 0.92f, 1}};
    for (glm::vec3 picture : pictures) {
        const glm::vec3 below = Over(plate->Color(), picture);
        const glm::vec3 text = Over(hint->Color(), below);
        EXPECT_GE(Contrast(text, below), 4.5)
            << "over (" << picture.r << ", " << picture.g << ", " << picture.b << ")";
    }

    // The plate covers the hint's box on either kind of screen.
    auto& screen = world.GetSystem<engine::Screen>();
    for (glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1280, 720)}) {
        screen.SetSize(size.x, size.y);
        auto text = hint->GetComponent<engine::RectTransform>()->ScreenRect();
        auto back = plate->GetComponent<engine::RectTransform>()->ScreenRect();
        ASSERT_TRUE(text && back);
        EXPECT_LE(back->min.x, text->min.x);
        EXPECT_LE(back->min.y, text->min.y);
        EXPECT_GE(back->Max().x, text->Max().x);
        EXPECT_GE(back->Max().y, text->Max().y);
    }
}

}  // namespace
