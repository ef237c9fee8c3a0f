#pragma once
// Sends "PlayEffect" with m_effectName when the button on the same object is clicked,
// unless the player switched sound off.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

class XButtonEffect : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XButtonEffect>& type);

    std::string m_effectName = "Common";

    void OnClick();

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Button> m_button;
    engine::ClickEvent::ListenerId m_listener = 0;
};
