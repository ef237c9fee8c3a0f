#pragma once
// "EndingPanel": shown when the last level is won. It says the game is complete and opens
// the level list, from which any level can be played again. Back goes to the start panel.

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "framework/ui/XView.h"
#include "game/panels/XStarGroup.h"

class XEndingPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XEndingPanel>& type);

    // Optional: stars flashing around the card.
    engine::Ref<XStarGroup> m_starGroup;

    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    bool OnBack(const std::shared_ptr<Corvel::XContext>& context) override;

    // Button handlers, bound by the scene data.
    void OnSelectLevel();
    void OnClickHome();
};
