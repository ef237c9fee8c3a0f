/*
 * Drives the small interface parts through the world as a player would meet them: the sound
 * switch, the store button and the frame rate display, and then checks the two text helpers
 * directly. The widgets are built in code, run for a frame where they need one, and judged by what
 * they show, store or open. Settings that outlive a test, such as the store address and the URL
 * launcher, are put back by the test that changes them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/app/Platform.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImmediateGui.h"
#include "game/panels/StringExtension.h"
#include "game/panels/XLike.h"
#include "game/panels/XShowFPS.h"
#include "game/panels/XSoundItem.h"

namespace {

using namespace gametest;
using Lines = std::vector<std::string>;

class WidgetsTest : public PlayFixture {};

TEST_F(WidgetsTest, TheSoundSwitchFlipsTheStoredSettingAndFollowsItOnEveryEnable) {
    auto open = std::make_shared<engine::Sprite>();
    auto close = std::make_shared<engine::Sprite>();
    auto& object = world.CreateObject("Sound");
    // Inactive until both sprites are set, so the first enable already has them to choose from.
    object.SetActive(false);
    auto& image = object.AddComponent<engine::Image>();
    auto& item = object.AddComponent<XSoundItem>();
    item.m_soundOpen = open;
    item.m_soundClose = close;
    object.SetActive(true);
    ASSERT_TRUE(Model().IsOpenSound());
    EXPECT_EQ(image.GetSprite(), open);

    item.OnSelect();
    EXPECT_EQ(image.GetSprite(), close);
    EXPECT_FALSE(Restart().IsOpenSound()) << "the change was stored at once";
    item.OnSelect();
    EXPECT_EQ(image.GetSprite(), open);
    EXPECT_TRUE(Restart().IsOpenSound()) << "the second press was stored too";

    object.SetActive(false);
    // The second press left the setting on and the open sprite showing, so this is a real change
    // that only the next enable can bring to the image.
    Model().SetIsOpenSound(false);
    object.SetActive(true);
    EXPECT_EQ(image.GetSprite(), close) << "changed elsewhere while hidden";
}

// With a store page configured the button opens it; without one it is hidden.
TEST_F(WidgetsTest, TheLikeButtonOpensTheStorePageOrIsHiddenWithoutOne) {
    const std::string configured = XLike::StoreUrl();
    for (const std::string url : {"https://store.test/apps/tapfall", ""}) {
        SCOPED_TRACE(url);
        XLike::SetStoreUrl(url);
        Lines opened;
        // Stands in for the system's launcher, so no browser opens; true reports the address as
        // handled.
        auto previous = engine::SetUrlLauncher([&](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        auto& object = world.CreateObject("Like");
        auto& button = object.AddComponent<engine::Button>();
        object.AddComponent<XLike>();
        Frames(1);
        EXPECT_EQ(object.ActiveSelf(), !url.empty());
        if (object.ActiveSelf()) button.Click();
        // Put back before opened goes out of scope, because the launcher holds a reference to it.
        engine::SetUrlLauncher(previous);
        EXPECT_EQ(opened, url.empty() ? Lines{} : Lines{url});
        engine::Destroy(object);
    }
    XLike::SetStoreUrl(configured);
}

TEST_F(WidgetsTest, TheFrameRateSettlesAtTheSteadyRateAndIsRenewedTwiceASecond) {
    auto clock = std::make_shared<engine::ManualClock>();
    world.GetTime().SetClock(clock);
    auto& fps = world.CreateObject("Fps").AddComponent<XShowFPS>();
    Lines shown;
    // 120 frames of 1/60 s make two seconds on a clock that moves only when told to, so the
    // readings do not depend on the machine.
    for (int frame = 0; frame < 120; ++frame) {
        clock->Advance(1.0 / 60.0);
        Frames(1);
        const auto& labels = engine::ImmediateGui::Current().Labels();
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].style.fontSize, 40);
        EXPECT_EQ(labels[0].style.textColor, glm::vec4(1, 0, 0, 1));
        EXPECT_FALSE(labels[0].position.has_value());
        // Keeps a text only when it differs from the one before, so equal readings in a row count
        // once.
        if (shown.empty() || shown.back() != labels[0].text) shown.push_back(labels[0].text);
    }
    EXPECT_EQ(shown.front(), "FPS : ") << "nothing measured yet";
    // The first reading also counts the frame it started in, so it reads a little high;
    // the later ones read the steady rate, and the text changes once more.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(fps.FrameFps(), "60.00");
}

TEST_F(WidgetsTest, SplitLinesKeepsOnlyNonEmptyLines) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // In "a\r\nb\rc\n" the pair \r\n leaves an empty piece that is dropped, a lone \r also ends a
    // line, and the final \n adds nothing. Spaces are kept, so " x " comes back untrimmed.
    const std::vector<Case> cases = {
        {"", {}},
        {"\n\r\n\r", {}},
        {"a\n\nb", {"a", "b"}},
        {"a\r\nb\rc\n", {"a", "b", "c"}},
        {" x ", {" x "}},
    };
    for (const Case& c : cases) EXPECT_EQ(StringExtension::SplitLines(c.text), c.lines) << c.text;
}

TEST_F(WidgetsTest, ToCurrencyGroupsDigitsAndKeepsTheSign) {
    EXPECT_EQ(StringExtension::ToCurrency(0), "0");
    EXPECT_EQ(StringExtension::ToCurrency(999), "999");
    EXPECT_EQ(StringExtension::ToCurrency(1000), "1,000");
    EXPECT_EQ(StringExtension::ToCurrency(-1234567), "-1,234,567");
    // The magnitude 2,147,483,648 is one more than an int32 can hold, so negating the value in
    // that type before grouping would overflow.
    EXPECT_EQ(StringExtension::ToCurrency(INT32_MIN), "-2,147,483,648");
}

}  // namespace
