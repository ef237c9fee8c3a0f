// Where the game-over card goes so that the failed piece stays in sight: it stays where
// the scene puts it when the piece is clear of it, else it moves into the widest band of
// the screen beside the piece, as large as that band allows, never below half size and
// never off the canvas.

#include <gtest/gtest.h>

#include "game/panels/XGameOverPanel.h"

namespace {

using engine::Rect2D;

bool Apart(const Rect2D& a, const Rect2D& b) {
    return a.Max().x <= b.min.x || b.Max().x <= a.min.x || a.Max().y <= b.min.y ||
           b.Max().y <= a.min.y;
}

TEST(GameOverPlacement, TheCardKeepsOffTheFailedPiece) {
    const Rect2D portrait{{-360, -640}, {720, 1280}}, landscape{{-640, -360}, {1280, 720}};
    const Rect2D tall{{-300, -190}, {600, 820}}, wide{{-500, -320}, {1000, 640}};
    struct Case {
        const char* name;
        Rect2D piece, card, room;
        float scale;
        bool apart;
    };
    const Case cases[] = {
        {"clear of it: stays", {{-30, -500}, {60, 60}}, tall, portrait, 1.0f, true},
        {"at its foot: up, smaller", {{-30, -200}, {60, 60}}, tall, portrait, 0.912f, true},
        {"in the middle: above", {{-30, -30}, {60, 60}}, tall, portrait, 0.705f, true},
        {"at the top: below", {{-200, 500}, {400, 80}}, tall, portrait, 1.0f, true},
        {"landscape, middle: beside", {{-30, -30}, {60, 60}}, wide, landscape, 0.578f, true},
        {"landscape, foot: above", {{-200, -330}, {400, 80}}, wide, landscape, 0.903f, true},
        {"everywhere: half size", {{-400, -700}, {800, 1400}}, tall, portrait, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const XGameOverPanel::Placement p = XGameOverPanel::PlaceAwayFrom(c.piece, c.card, c.room);
        EXPECT_NEAR(p.scale, c.scale, 0.001f);
        const Rect2D placed{p.offset + p.scale * c.card.min, p.scale * c.card.size};
        EXPECT_EQ(Apart(placed, c.piece), c.apart);
        EXPECT_GE(placed.min.x, c.room.min.x);
        EXPECT_GE(placed.min.y, c.room.min.y);
        EXPECT_LE(placed.Max().x, c.room.Max().x);
        EXPECT_LE(placed.Max().y, c.room.Max().y);
    }
}

}  // namespace
