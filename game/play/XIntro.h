#pragma once
// The tutorial hint of the first level: a hand that presses again and again, with its
// own ring under it, from "OpenIntro" until "CloseIntro". Its object must be active in
// the panel's template so that the set-up (registering both events, then hiding) runs
// when the panel is first shown.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"
#include "game/play/XCircle.h"

class XIntro : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XIntro>& type);

    void Awake() override;
    // Takes its bus handlers out of the controller.
    void OnDestroy() override;

    void OnOpenIntro(const Corvel::XEventParams& args);
    void OnCloseIntro(const Corvel::XEventParams& args);

    float m_timeDelta = 1.0f;
    engine::Ref<engine::Transform> m_hand;
    engine::Ref<XCircle> m_circle;

private:
    Corvel::XEventSubscriptions m_events;
    engine::Routine CrontabRun();
};
