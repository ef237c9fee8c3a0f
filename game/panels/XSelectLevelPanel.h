#pragma once
// "SelectLevelPanel": every level as a numbered button on pages, the ones not unlocked
// yet locked. Pushed over the start, game or game-over panel; it closes back to that
// panel or replaces it with the game panel on the chosen level.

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
    // Bound to the close button.
    void OnClose();

private:
    Corvel::XEventSubscriptions m_events;
};
