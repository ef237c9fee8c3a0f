#pragma once
// "InitPanel": the loading panel that stays at the bottom of the view stack as the
// background of every other view. It shows a level's picture over a star field and
// cross-fades to a new picture each time a level is loaded.

#include <memory>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"
#include "framework/ui/XView.h"
#include "game/panels/XStarGroup.h"

class XInitPanel : public Corvel::XView {
public:
    static void Reflect(engine::TypeBuilder<XInitPanel>& type);

    engine::Ref<engine::Image> m_bg;
    // Drawn only during a cross-fade, over m_bg.
    engine::Ref<engine::Image> m_bg2;
    engine::Ref<XStarGroup> m_starGroup;
    float m_changeTimeDelta = 0.5f;

    void Init() override;
    void OnEnter(const std::shared_ptr<Corvel::XContext>& context) override;
    // Takes its bus handlers out of the controller.
    void OnDestroy() override;

    void OnInitLevel(const Corvel::XEventParams& args);
    void OnChangeLevel(const Corvel::XEventParams& args);

private:
    Corvel::XEventSubscriptions m_events;
    engine::Routine CrontabChange(int levelId);

    engine::RoutineHandle m_change;
};
