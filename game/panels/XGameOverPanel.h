#pragma once
// "GameOverPanel": shown when a level is lost, with the number of pieces left and
// restart, level-selection and leaderboard buttons. It keeps nothing between entries.

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/ui/XView.h"

class XGameOverPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XGameOverPanel>& type);

    engine::Ref<engine::Text> m_leftInfo;

    // Shows the context bundle's "LeftCount"; 0 when it is missing.
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;

    // Button handlers, bound by the scene data.
    void OnSelectLevel();
    void OnOpenRank();
    void OnRestart();
};
