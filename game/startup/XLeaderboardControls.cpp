/*
 * Asks the plug-in hub once whether a leaderboard exists and sets the matching buttons and
 * captions to that answer.
 */
#include "game/startup/XLeaderboardControls.h"

#include "engine/ui/Button.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/plugins/XPluginSDK.h"
#include "game/startup/XGame.h"

void XLeaderboardControls::Apply(engine::GameObject& panel) {
    auto* plugins = XGame::PluginsSDK();
    // Without a plug-in manager the answer is no, and the controls are hidden.
    const bool shown = plugins && plugins->HasLeaderboard();
    // Inactive buttons are searched too, so one hidden by an earlier call can be shown again.
    for (engine::Button* button : panel.GetComponentsInChildren<engine::Button>(true))
        for (const engine::ButtonBinding& binding : button->OnClick().Bindings())
            if (binding.method == "OnOpenRank") button->GetGameObject().SetActive(shown);
    // A caption naming the leaderboard goes with its button.
    for (Corvel::XI18NLabel* label : panel.GetComponentsInChildren<Corvel::XI18NLabel>(true))
        if (label->Key() == "Rank") label->GetGameObject().SetActive(shown);
}
