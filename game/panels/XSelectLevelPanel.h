#pragma once
// "SelectLevelPanel": every level as a numbered button on pages, the ones not unlocked
// yet locked. Pushed over the start, game or game-over panel; it closes back to that
// panel or replaces it with the game panel on the chosen level.
//
// It marks the level the player is at and the levels already won, opens on the page that
// holds the level the player is at, and lays itself out again whenever a level loads
// while it is open (a win behind it unlocks the next level).

#include <memory>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"
#include "framework/ui/XView.h"
#include "game/panels/XLevelPage.h"
#include "game/panels/XStarGroup.h"

class XSelectLevelPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XSelectLevelPanel>& type);

    engine::Ref<XStarGroup> m_starGroup;
    // In the order in which they number the levels.
    std::vector<engine::Ref<XLevelPage>> m_pages;

    void Init() override;
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    // Takes its bus handlers out of the controller.
    void OnDestroy() override;

    void OnSelectLevel(const Corvel::XEventParams& args);
    void OnChangeLevel(const Corvel::XEventParams& args);
    // Bound to the close button.
    void OnClose();
    // Closes, as the close button does.
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;

private:
    // The level the player is at: the one played, else the one Play would start.
    static int PlayerLevel();
    // Numbers, locks and marks every button.
    void Relayout();
    // Turns the pages to the one holding the level.
    void ShowPageOf(int levelId);

    Corvel::XEventSubscriptions m_events;
};
