// The settings column closes up around a control that hides itself: the others stand
// evenly from the top, and the column's background shrinks with its top edge in place.

#include <gtest/gtest.h>

#include <vector>

#include "GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/panels/XColumn.h"

namespace {

class XColumnTest : public gametest::GameFixture {};

TEST_F(XColumnTest, AHiddenControlLeavesNoGap) {
    struct Case {
        std::vector<bool> shown;
        std::vector<float> ys;  // of the shown children, top first
        // Expected size and position of the column. Each hidden control takes one spacing off the
        // height and moves the centre up by half of it: with one hidden, 300 - 97 = 203 and -300 +
        // 48.5 = -251.5. The top edge stays at -251.5 + 101.5 = -150, as before.
        float height, y;
    };
    const Case cases[] = {
        {{true, true, true}, {97.0f, 0.0f, -97.0f}, 300.0f, -300.0f},
        {{true, false, true}, {48.5f, -48.5f}, 203.0f, -251.5f},
        {{false, true, true}, {48.5f, -48.5f}, 203.0f, -251.5f},
        {{false, false, true}, {0.0f}, 106.0f, -203.0f},
    };
    for (const Case& c : cases) {
        auto& column = world.CreateObject("Setting");
        auto& rect = column.AddComponent<engine::RectTransform>();
        rect.SetSizeDelta({140.0f, 300.0f});
        rect.SetAnchoredPosition({80.0f, -300.0f});
        std::vector<engine::RectTransform*> children;
        for (int i = 0; i < 3; ++i) {
            auto& child = world.CreateObject("Control", &column.GetTransform());
            auto& r = child.AddComponent<engine::RectTransform>();
            r.SetSizeDelta({88.0f, 88.0f});
            // Gives 97, 0 and -97 from the top down. The index must be signed, as 1 - i goes below
            // zero.
            r.SetAnchoredPosition({0.0f, 97.0f * float(1 - i)});
            child.SetActive(c.shown[size_t(i)]);
            children.push_back(&r);
        }
        column.AddComponent<XColumn>().m_spacing = 97.0f;
        world.Step(gametest::kFrameStep);
        std::vector<float> ys;
        for (size_t i = 0; i < children.size(); ++i)
            if (c.shown[i]) ys.push_back(children[i]->AnchoredPosition().y);
        // Exact comparison works because 97 and 48.5 have exact binary forms.
        EXPECT_EQ(ys, c.ys);
        EXPECT_FLOAT_EQ(rect.SizeDelta().y, c.height);
        EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, c.y);
        // The step lets the world finish with this column before the next case builds its own.
        engine::Destroy(column);
        world.Step(gametest::kFrameStep);
    }
}

}  // namespace
