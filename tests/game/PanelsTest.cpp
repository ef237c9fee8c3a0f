#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Screen.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/XBundle.h"
#include "framework/core/XContext.h"
#include "framework/log/XLog.h"
#include "framework/plugins/IAds.h"
#include "framework/plugins/IGameCenter.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XUIRegister.h"
#include "game/panels/GraphicExtension.h"
#include "game/panels/XGameOverPanel.h"
#include "game/panels/XInitPanel.h"
#include "game/panels/XLevelItem.h"
#include "game/panels/XLevelPage.h"
#include "game/panels/XSelectLevelPanel.h"
#include "game/panels/XStar.h"
#include "game/panels/XStarGroup.h"
#include "game/panels/XStartPanel.h"
#include "game/panels/XTweenAlpha.h"

namespace {

using namespace gametest;

constexpr float kFlashLength = 0.5f;

// A star with its two pictures and a flash clip of kFlashLength seconds on the glow.
XStar& MakeStar(engine::World& world, engine::GameObject& parent, const std::string& name) {
    auto& object = world.CreateObject(name, &parent.GetTransform());
    auto& starImage =
        world.CreateObject("Star", &object.GetTransform()).AddComponent<engine::Image>();
    auto& light = world.CreateObject("Light", &object.GetTransform()).AddComponent<engine::Image>();
    auto& animation = object.AddComponent<engine::Animation>();
    engine::AnimationClip clip;
    clip.name = "flash";
    clip.length = kFlashLength;
    // The track finds its target by the child name "Light", so this string and the object created
    // above have to change together. Its keys run from 0 at the start to 1 at 0.5 s.
    clip.tracks.push_back({"Light", {}, {{0.0f, 0.0f}, {kFlashLength, 1.0f}}});
    animation.AddClip(clip);
    auto& star = object.AddComponent<XStar>();
    // The references are wired by hand because the star is built in code rather than loaded from a
    // scene.
    star.m_star = engine::Ref<engine::Image>(&starImage);
    star.m_starLight = engine::Ref<engine::Image>(&light);
    star.m_animation = engine::Ref<engine::Animation>(&animation);
    return star;
}

// A group with `count` stars, one of them below an inactive child to show it is still taken.
XStarGroup& MakeGroup(engine::World& world, engine::GameObject* parent, int count) {
    auto& object = world.CreateObject("Stars", parent ? &parent->GetTransform() : nullptr);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* holder = &object;
        // With one star there is no hidden holder: that star must stay active, or the single-star
        // flash test would have nothing to flash. With six, Star5 goes below "Hidden".
        if (i == count - 1 && count > 1) {
            holder = &world.CreateObject("Hidden", &object.GetTransform());
            holder->SetActive(false);
        }
        MakeStar(world, *holder, "Star" + std::to_string(i));
    }
    // The group component comes last, when its stars already stand below it to be collected.
    return object.AddComponent<XStarGroup>();
}

glm::vec3 Position(const engine::Ref<XStar>& s) {
    return s->GetGameObject().GetTransform().LocalPosition();
}
// Reading x is enough, as Open scales a star by the same factor on all axes.
float Scale(const engine::Ref<XStar>& s) {
    return s->GetGameObject().GetTransform().LocalScale().x;
}

class StarFieldTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // The crowded-screen test builds its reference generator from the same number, so the two
        // seeds must stay equal.
        world.GetRandom().Seed(12345);
    }
};

TEST_F(StarFieldTest, RandomLayoutPutsTheLargerStarsHigherInsideTheScreen) {
    auto& group = MakeGroup(world, nullptr, 6);
    ASSERT_EQ(group.Stars().size(), 6u) << "inactive stars are collected too";
    group.Open();
    for (size_t i = 0; i < group.Stars().size(); ++i) {
        const auto& star = group.Stars()[i];
        const glm::vec3 p = Position(star);
        // Positions are measured from the screen's centre, so the limits 360 and 640 are half of
        // 720 x 1280.
        EXPECT_LE(std::abs(p.x), 360.0f);
        EXPECT_LE(std::abs(p.y), 640.0f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_GE(Scale(star), 0.3f);
        EXPECT_LE(Scale(star), 1.0f);
        // Comparing neighbours proves the whole order: star 0 is the highest and largest, and
        // neither value may rise with the index. Equal values pass.
        if (i > 0) {
            EXPECT_LE(p.y, Position(group.Stars()[i - 1]).y) << "star " << i;
            EXPECT_LE(Scale(star), Scale(group.Stars()[i - 1])) << "star " << i;
        }
    }
}

TEST_F(StarFieldTest, FixedLayoutOnlyResizesLargestFirst) {
    auto& group = MakeGroup(world, nullptr, 4);
    group.m_randomPosition = false;
    // Each star gets a different position, so a star that moved, or two that swapped places, would
    // show in the exact comparison below.
    for (size_t i = 0; i < group.Stars().size(); ++i)
        group.Stars()[i]->GetGameObject().GetTransform().SetLocalPosition({float(i), 2.0f * i, 0});
    group.Open();
    for (size_t i = 0; i < group.Stars().size(); ++i) {
        EXPECT_EQ(Position(group.Stars()[i]), glm::vec3(float(i), 2.0f * i, 0)) << "star " << i;
        if (i > 0) {
            EXPECT_LE(Scale(group.Stars()[i]), Scale(group.Stars()[i - 1]));
        }
    }
}

TEST_F(StarFieldTest, CrowdedSmallScreenStillPlacesEveryStar) {
    // Forty stars cannot keep their spacing on 100 x 100, which forces the layout to give up on
    // it. The limits below are half of this size.
    world.GetSystem<engine::Screen>().SetSize(100, 100);
    auto& group = MakeGroup(world, nullptr, 40);
    group.Open();  // would never return if a position insisted on its spacing
    for (const auto& star : group.Stars()) {
        EXPECT_LE(std::abs(Position(star).x), 50.0f);
        EXPECT_LE(std::abs(Position(star).y), 50.0f);
    }
    // Every star after the first is crowded on every draw, so it takes exactly three
    // candidates: the generator must stand where that many draws leave it.
    engine::Random reference(12345);
    const int n = static_cast<int>(group.Stars().size());
    // A candidate position costs two draws and each star costs one more. For 40 stars that is 1 +
    // 3 * 39 = 118 candidates, so 2 * 118 + 40 = 276 draws. The bounds passed here do not matter,
    // just the number of calls.
    for (int draw = 0; draw < 2 * (1 + 3 * (n - 1)) + n; ++draw) reference.Range(0.0f, 1.0f);
    // Open also starts both flashing routines, and each draws a star index and then a pause of 1
    // to 4 seconds before Open returns.
    for (int routine = 0; routine < 2; ++routine) {
        reference.Range(0, n);
        reference.Range(1.0f, 4.0f);
    }
    // The next number matches if both generators have advanced equally. The wide range makes a
    // match by chance very unlikely.
    EXPECT_EQ(world.GetRandom().Range(0, 1 << 30), reference.Range(0, 1 << 30));
}

// A UI element under `parent`, anchored at the parent's centre.
engine::GameObject& Element(engine::World& world, engine::GameObject& parent, const char* name,
                            glm::vec2 size, glm::vec2 at = {0, 0}) {
    auto& object = world.CreateObject(name, &parent.GetTransform());
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(at);
    return object;
}

// A field shown over another panel: the panel beneath has a label at the top and a button
// at the bottom, the field's own panel a card in the middle.
struct OverlaidField {
    explicit OverlaidField(engine::World& world) {
        auto& canvas = world.CreateObject("Canvas");
        auto& canvasRect = canvas.AddComponent<engine::RectTransform>();
        canvasRect.SetAnchors({0, 0}, {1, 1});
        canvasRect.SetSizeDelta({0, 0});
        canvas.AddComponent<engine::Canvas>();
        auto& below = Element(world, canvas, "Below", {0, 0});
        below.GetComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
        // Anchored to the top and the bottom, as a game panel's bars are: a resize moves
        // them against the field.
        label = Element(world, below, "Label", {400, 120}, {0, -120})
                    .GetComponent<engine::RectTransform>();
        label->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        label->GetGameObject().AddComponent<engine::Text>();
        button = Element(world, below, "Button", {300, 130}, {0, 120})
                     .GetComponent<engine::RectTransform>();
        button->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        button->GetGameObject().AddComponent<engine::Image>();
        button->GetGameObject().AddComponent<engine::Button>();
        auto& list = Element(world, canvas, "List", {0, 0});
        list.GetComponent<engine::RectTransform>()->SetAnchors({0, 0}, {1, 1});
        card = Element(world, list, "Card", {600, 700}).GetComponent<engine::RectTransform>();
        card->GetGameObject().AddComponent<engine::Image>();
        group = &MakeGroup(world, &list, 24);
        group->GetGameObject().AddComponent<engine::RectTransform>().SetAnchors({0, 0}, {1, 1});
        group->GetComponent<engine::RectTransform>()->SetSizeDelta({0, 0});
        group->m_keepOffControls = true;
        group->m_keepOff = {engine::Ref<engine::RectTransform>(card)};
    }
    // Pixels from the star's centre to the nearest kept-off rectangle.
    float Clearance(const XStar& star) const {
        const glm::vec2 at = star.GetComponent<engine::RectTransform>()->ScreenRect()->Center();
        float nearest = 1e9f;
        for (const engine::RectTransform* r : {label, button, card}) {
            const engine::Rect2D rect = *r->ScreenRect();
            nearest = std::min(nearest, glm::distance(glm::clamp(at, rect.min, rect.Max()), at));
        }
        return nearest;
    }
    engine::RectTransform* label;
    engine::RectTransform* button;
    engine::RectTransform* card;
    XStarGroup* group;
};

// The level list's stars are drawn over the dimmed panel beneath and under the card: none
// may sit on what the player reads or taps there, nor waste itself under the card, nor
// pile on another star, nor be cut by the screen's edge, on any draw and after the screen
// changes shape. A star's picture
// reaches 28 units from its centre at the height of a flash (40 units, scaled 1.4); its
// glow is 120 units across.
TEST_F(StarFieldTest, StarsOverAnotherPanelKeepOffItsLabelsAndButtonsAndTheCard) {
    constexpr float kStarReach = 28.0f, kGlow = 120.0f;
    OverlaidField field(world);
    for (auto& star : field.group->Stars())
        star->GetGameObject().AddComponent<engine::RectTransform>().SetSizeDelta({40, 40});
    struct Shape {
        glm::ivec2 size;
        float scale;  // pixels per canvas unit
    } shapes[] = {{{720, 1280}, 1.0f}, {{1440, 3200}, 2.0f}, {{1280, 720}, 1.0f}};
    int shown = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        world.GetRandom().Seed(seed);
        world.GetSystem<engine::Screen>().SetSize(720, 1280);
        field.group->Open();
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::to_string(shape.size.x) + "x" + std::to_string(shape.size.y));
            // A live resize: the field lays itself out again on the next frame.
            world.GetSystem<engine::Screen>().SetSize(shape.size.x, shape.size.y);
            world.Step(kFrameStep);
            std::vector<glm::vec2> centres;
            for (const auto& star : field.group->Stars()) {
                if (!star->GetGameObject().ActiveInHierarchy()) continue;
                ++shown;
                EXPECT_GE(field.Clearance(*star), kStarReach * shape.scale)
                    << "seed " << seed << ", " << star->GetGameObject().Name();
                const glm::vec2 at =
                    star->GetComponent<engine::RectTransform>()->ScreenRect()->Center();
                const float reach = kStarReach * shape.scale;
                EXPECT_TRUE(at.x >= reach && at.y >= reach && at.x <= shape.size.x - reach &&
                            at.y <= shape.size.y - reach)
                    << "seed " << seed << ": a star cut by the screen's edge";
                for (glm::vec2 other : centres)
                    EXPECT_GE(glm::distance(at, other), kGlow * shape.scale)
                        << "seed " << seed << ": two stars' glows run together";
                centres.push_back(at);
            }
        }
    }
    // More stars than places: some are hidden, and a handful still shine on every layout.
    EXPECT_GT(shown, 10 * 3 * 4) << shown;
    EXPECT_LT(shown, 10 * 3 * 24) << shown;
}

// With no free place at all, stars are hidden rather than drawn over the controls, and the
// twinkling passes the hidden ones by.
TEST_F(StarFieldTest, StarsWithNoFreePlaceAreHiddenAndNeverFlash) {
    OverlaidField field(world);
    field.card->SetSizeDelta({720, 1280});
    field.group->Open();
    for (const auto& star : field.group->Stars())
        EXPECT_FALSE(star->GetGameObject().ActiveSelf()) << star->GetGameObject().Name();
    for (int frame = 0; frame < 120; ++frame) {
        world.Step(kFrameStep);
        for (const auto& star : field.group->Stars()) ASSERT_FALSE(star->IsFlash());
    }
    // Room again: the next opening places them.
    field.card->SetSizeDelta({100, 100});
    field.group->Open();
    EXPECT_TRUE(std::any_of(field.group->Stars().begin(), field.group->Stars().end(),
                            [](const auto& s) { return s->GetGameObject().ActiveSelf(); }));
}

TEST_F(StarFieldTest, OpeningAStarStopsItsFlashAndTakesTheGlowColourAtItsMaxAlpha) {
    auto& holder = world.CreateObject("Holder");
    XStar& star = MakeStar(world, holder, "Star");
    star.m_starLight->SetColor({0.2f, 0.4f, 0.6f, 0.1f});
    // Red differs from the glow's colour in every channel but alpha, so the check below proves
    // that the star picture was recoloured and not left alone.
    star.m_star->SetColor({1, 0, 0, 1});
    star.m_maxAlpha = 0.8f;
    star.RunFlash();
    // Without a running flash, the later check that Open stopped it would prove nothing.
    ASSERT_TRUE(star.IsFlash());
    star.Open({5, 6, 0}, 0.5f);
    EXPECT_FALSE(star.IsFlash());
    // Red, green and blue come from the glow; its alpha of 0.1 gives way to m_maxAlpha, 0.8.
    EXPECT_EQ(star.m_starLight->Color(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(star.m_star->Color(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(star.GetGameObject().GetTransform().LocalPosition(), glm::vec3(5, 6, 0));
    EXPECT_EQ(star.GetGameObject().GetTransform().LocalScale(), glm::vec3(0.5f));
}

TEST_F(StarFieldTest, OneStarIsFlashedInTurnByBothRoutines) {
    // With a single star, both routines have to pick the same one, so the second must wait for the
    // first flash to end.
    auto& group = MakeGroup(world, nullptr, 1);
    XStar& star = *group.Stars()[0];
    group.Open();
    EXPECT_TRUE(star.IsFlash()) << "the first routine flashes at once";
    // The second routine waits frame by frame, so the star is idle for at most one frame
    // between the first flash and the second.
    int flashes = 1, idleRun = 0, longestIdle = 0;
    bool was = true;
    // The ten extra frames leave room for the second flash to begin after the first has ended.
    for (int frame = 0; frame < int(kFlashLength / kFrameStep) + 10; ++frame) {
        world.Step(kFrameStep);
        const bool now = star.IsFlash();
        if (now && !was) ++flashes;
        // Counts idle frames in a row. Flash, idle, flash gives a longest run of 1, which is still
        // allowed.
        idleRun = now ? 0 : idleRun + 1;
        longestIdle = std::max(longestIdle, idleRun);
        was = now;
    }
    EXPECT_EQ(flashes, 2);
    EXPECT_LE(longestIdle, 1);
    // Both routines now pause at least a second; deactivating ends them for good.
    group.GetGameObject().SetActive(false);
    group.GetGameObject().SetActive(true);
    // Five seconds outlast the longest pause of 4, so a routine that had survived the deactivation
    // would flash within this loop.
    for (int frame = 0; frame < int(5.0f / kFrameStep); ++frame) {
        world.Step(kFrameStep);
        ASSERT_FALSE(star.IsFlash()) << "frame " << frame;
    }
}

TEST_F(StarFieldTest, GroupWithoutStarsReportsInsteadOfTwinklingFromNothing) {
    Corvel::XLog::OpenLog(Corvel::XLog::LogType::All);  // start-up cases may have closed it
    auto& group = world.CreateObject("Empty").AddComponent<XStarGroup>();
    std::vector<std::string> errors;
    // The sink is installed after the group exists, so it hears Open and the following frame, not
    // the creation. The list is declared first because the sink's callback still refers to it
    // until the sink is gone.
    engine::ScopedConsoleSink sink([&](engine::LogLevel, const std::string& text,
                                       const engine::Object*) { errors.push_back(text); });
    group.Open();
    world.Step(kFrameStep);
    // One message after a further frame shows that the routines do not go on reporting.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Empty\""), std::string::npos) << errors[0];
}

TEST_F(StarFieldTest, OpacitySwingsAsATriangle) {
    struct Case {
        bool fadeOutFirst;
        std::vector<float> alphas;  // after each quarter-second frame, the first included
    };
    // The swing starts from full or zero opacity, not from the image's own 0.5: fading out gives 1
    // - 0.25 = 0.75 after the first frame. Opacity changes by 1 per second and turns round at 0
    // and 1.
    const std::vector<Case> cases = {
        {true, {0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f}},
        {false, {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        auto& object = world.CreateObject("Fader");
        auto& image = object.AddComponent<engine::Image>();
        image.SetColor({0.1f, 0.2f, 0.3f, 0.5f});
        auto& tween = object.AddComponent<XTweenAlpha>();
        tween.m_eventObject = engine::Ref<engine::Graphic>(&image);
        tween.m_initDirection = c.fadeOutFirst;
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            world.Step(0.25f);
            EXPECT_FLOAT_EQ(image.Alpha(), c.alphas[i])
                << "fade out first " << c.fadeOutFirst << ", frame " << i;
        }
        EXPECT_EQ(glm::vec3(image.Color()), glm::vec3(0.1f, 0.2f, 0.3f));
        // Deactivation ends the swing; activating again does not restart it.
        object.SetActive(false);
        world.Step(0.25f);
        object.SetActive(true);
        const float kept = image.Alpha();
        world.Step(0.25f);
        // The second step matters. A restarted fade-out would show 0.75 after one step, the same
        // as the value kept, and differ from it at 0.5 after two.
        world.Step(0.25f);
        EXPECT_EQ(image.Alpha(), kept);
        world.Destroy(object);
        world.Step(0.0f);
    }
}

TEST_F(StarFieldTest, SetAlphaKeepsTheColour) {
    auto& image = world.CreateObject("I").AddComponent<engine::Image>();
    image.SetColor({0.1f, 0.2f, 0.3f, 1.0f});
    GraphicExtension::SetAlpha(&image, 0.4f);
    EXPECT_EQ(image.Color(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // There is no result to compare; the call just has to accept a null graphic and return.
    GraphicExtension::SetAlpha(nullptr, 0.4f);
}

}  // namespace
