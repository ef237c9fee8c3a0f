// The level list as the shipped tile draws it: the number reads at 4.5:1 or more on every
// playable tile (the current one included), a locked tile is darker than a playable one,
// and a level won keeps its star when it is the current one.

#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/panels/XLevelItem.h"
#include "tests/fixtures/SceneLayout.h"

namespace {

// Turns an sRGB channel from 0 to 1 into linear light, with the straight segment near black and
// the power curve above it. Luminance may only weigh channels that have been through this.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(glm::dvec3 c) {
    return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b);
}
// Works in either order of arguments. The 0.05 keeps the divisor above zero for black: white on
// black gives 1.05 / 0.05 = 21.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(LevelListLook, NumbersReadOnEveryPlayableTileAndLockedTilesAreDarker) {
    fixtures::SceneLayout scene;
    engine::GameObject* tile = scene.Find("SelectLevelPanel/Pages/Page1/Level1");
    ASSERT_NE(tile, nullptr);
    const auto* item = tile->GetComponent<XLevelItem>();
    const auto* button = tile->GetComponent<engine::Button>();
    const auto* image = tile->GetComponent<engine::Image>();
    ASSERT_TRUE(item && button && image && item->m_idText && image->GetSprite());
    // The face's colour where the number is drawn: the middle of the sprite's picture.
    const engine::Sprite& sprite = *image->GetSprite();
    const auto& px = sprite.texture->Pixels();
    // The rect holds x, y, width and height in texture pixels, so a rect at x = 10 that is 100
    // wide is sampled at x = 60. The index then steps four bytes a pixel.
    const int x = int(sprite.rect.x + sprite.rect.z / 2),
              y = int(sprite.rect.y + sprite.rect.w / 2);
    const size_t at = (size_t(y) * size_t(sprite.texture->Width()) + size_t(x)) * 4;
    // The last byte of the sampled pixel must lie inside the buffer before any of its channels are
    // read.
    ASSERT_LT(at + 3, px.size());
    const glm::dvec3 face = glm::dvec3(px[at], px[at + 1], px[at + 2]) / 255.0;
    // The cast to vec3 drops alpha, so the number is judged as if it were drawn opaque.
    const glm::dvec3 number(glm::vec3(item->m_idText->Color()));

    struct Case {
        const char* name;
        glm::vec4 tint;
    };
    // The current and won colours multiply the button's normal colour, and the loop multiplies the
    // result by the face. A tint channel below 1 thus darkens the tile and changes the contrast
    // with the number.
    for (const Case& c : {Case{"playable", button->NormalColor()},
                          Case{"current", button->NormalColor() * item->m_currentColor},
                          Case{"won", button->NormalColor() * item->m_doneColor}}) {
        SCOPED_TRACE(c.name);
        EXPECT_GE(Contrast(Luminance(face * glm::dvec3(glm::vec3(c.tint))), Luminance(number)),
                  4.5);
    }
    // Darker is not enough: the locked face must have less than half the luminance of the playable
    // one.
    EXPECT_LT(Luminance(face * glm::dvec3(glm::vec3(button->DisabledColor()))),
              Luminance(face * glm::dvec3(glm::vec3(button->NormalColor()))) * 0.5)
        << "a locked tile must look unavailable, not as bright as a playable one";
    EXPECT_TRUE(item->m_currentMark) << "the current level is marked, not only tinted";
}

class LevelItemMarks : public gametest::GameFixture {};

TEST_F(LevelItemMarks, AWonLevelKeepsItsStarWhenItIsTheCurrentOne) {
    auto& tile = world.CreateObject("Level1");
    auto& done = world.CreateObject("Done", &tile.GetTransform());
    auto& current = world.CreateObject("Current", &tile.GetTransform());
    auto& item = tile.AddComponent<XLevelItem>();
    item.m_doneMark = engine::Ref<engine::GameObject>(&done);
    item.m_currentMark = engine::Ref<engine::GameObject>(&current);
    Model().CurrentLevelID = 1;
    // Level 1 is won before InitLevel runs, so the item is set up for a level that already has its
    // star.
    Model().CompleteLevel();
    item.InitLevel(1);
    // Both states are set on the same item, first not current and then current, so the star has to
    // survive the change as well as the first marking.
    for (bool isCurrent : {false, true}) {
        SCOPED_TRACE(isCurrent);
        item.Mark(isCurrent);
        EXPECT_TRUE(done.ActiveSelf());
        EXPECT_EQ(current.ActiveSelf(), isCurrent);
    }
}

}  // namespace
