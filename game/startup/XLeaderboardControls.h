#pragma once
// The controls that open the leaderboard (buttons bound to a panel's OnOpenRank, and the
// captions showing the "Rank" text) show only
// where a leaderboard stands behind the plug-in hub. Elsewhere a press would open nothing
// the player can see, so they are hidden, on every panel alike.

#include "engine/core/GameObject.h"

class XLeaderboardControls {
public:
    XLeaderboardControls() = delete;

    // Shows or hides every such control under the panel, inactive ones included.
    static void Apply(engine::GameObject& panel);
};
