// A control that is hidden leaves no gap, in the shipped scene: the game-over card ends
// under its last shown control when the leaderboard button is hidden, and the settings
// column keeps the controls above its store button in place and closes up below them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/panels/XColumn.h"
#include "game/panels/XGameOverPanel.h"
#include "tests/fixtures/SceneLayout.h"

namespace {

TEST(HiddenButtons, TheGameOverCardEndsUnderItsLastShownControl) {
    // One scene as shipped (every control shown) and one whose panel has entered without
    // a leaderboard behind the hub, so its Rank button is hidden.
    fixtures::SceneLayout shipped, entered;
    engine::GameObject* panel = entered.Find("GameOverPanel");
    ASSERT_NE(panel, nullptr);
    auto* over = panel->GetComponent<XGameOverPanel>();
    ASSERT_NE(over, nullptr);
    over->OnEnter(nullptr);
    over->OnExit(nullptr);  // the card at rest, its entrance's scale undone
    ASSERT_FALSE(entered.Find("GameOverPanel/RankButton")->ActiveSelf());

    const glm::ivec2 screens[] = {{720, 1280}, {1440, 3200}, {1280, 720}, {844, 390}};
    for (const glm::ivec2 size : screens) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        for (auto* scene : {&shipped, &entered})
            scene->World().GetSystem<engine::Screen>().SetSize(size.x, size.y);
        const engine::Rect2D card = shipped.ScreenRect("GameOverPanel/Card");
        const engine::Rect2D rank = shipped.ScreenRect("GameOverPanel/RankButton");
        const engine::Rect2D fitted = entered.ScreenRect("GameOverPanel/Card");
        const engine::Rect2D levels = entered.ScreenRect("GameOverPanel/LevelsButton");
        // The room under the last control is what the shipped card keeps under its last.
        EXPECT_NEAR(levels.min.y - fitted.min.y, rank.min.y - card.min.y, 0.5f);
        EXPECT_NEAR(fitted.Max().y, card.Max().y, 0.5f) << "the card's top stays";
        EXPECT_NEAR(fitted.min.x, card.min.x, 0.5f);
        EXPECT_NEAR(fitted.size.x, card.size.x, 0.5f);
    }
}

TEST(HiddenButtons, TheSettingsColumnHoldsTheStoreButtonLastAndClosesUpWithoutIt) {
    struct Case {
        bool storeShown;
        std::vector<std::string> shown;  // top to bottom
    };
    const Case cases[] = {
        {true, {"Sound", "Language", "Like"}},
        {false, {"Sound", "Language"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storeShown ? "with a store" : "without one");
        fixtures::SceneLayout scene;
        engine::GameObject* setting = scene.Find("GamePanel/Setting");
        ASSERT_NE(setting, nullptr);
        auto* column = setting->GetComponent<XColumn>();
        ASSERT_NE(column, nullptr);
        auto centres = [&] {
            std::vector<std::string> names;
            std::vector<float> ys;
            setting->GetTransform().ForEachChild([&](engine::Transform& child) {
                if (!child.GetGameObject().ActiveSelf()) return;
                names.push_back(child.GetGameObject().Name());
                ys.push_back(child.GetGameObject()
                                 .GetComponent<engine::RectTransform>()
                                 ->ScreenRect()
                                 ->Center()
                                 .y);
            });
            return std::make_pair(names, ys);
        };
        const engine::Rect2D shipped = scene.ScreenRect("GamePanel/Setting");
        const std::vector<float> before = centres().second;
        ASSERT_EQ(before.size(), 3u);
        scene.Find("GamePanel/Setting/Like")->SetActive(c.storeShown);
        column->Update();

        const auto [order, after] = centres();
        EXPECT_EQ(order, c.shown);
        // The controls above the store button keep their places, one step apart.
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 0.5f) << order[i];
        // The top edge stays; the room under the last shown control is the room the
        // shipped column keeps under its last.
        const engine::Rect2D rect = scene.ScreenRect("GamePanel/Setting");
        EXPECT_NEAR(rect.Max().y, shipped.Max().y, 0.5f);
        EXPECT_NEAR(after.back() - rect.min.y, before.back() - shipped.min.y, 0.5f);
    }
}

}  // namespace
