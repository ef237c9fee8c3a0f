/*
 * Ties the button on its own object to the sound events. Start finds the button and adds a
 * listener, a click sends "PlayEffect" with the chosen clip name, and OnDestroy takes the listener
 * out again.
 */
#include "game/sound/XButtonEffect.h"

#include "engine/core/GameObject.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XButtonEffect);

void XButtonEffect::Reflect(engine::TypeBuilder<XButtonEffect>& type) {
    type.Field("m_effectName", &XButtonEffect::m_effectName);
}

void XButtonEffect::Start() {
    m_button = engine::Ref<engine::Button>(GetComponent<engine::Button>());
    if (!m_button) {
        Corvel::XLog::Error(
            this, "{0}",
            "XButtonEffect on \"" + GetGameObject().Name() +
                "\" has no Button beside it, so its clicks make no sound; add a Button to the "
                "object or remove the XButtonEffect");
        return;
    }
    // The effect can be removed while its button stays; the listener then does nothing.
    m_listener = m_button->OnClick().AddListener([self = engine::Ref<XButtonEffect>(this)] {
        if (self) self->OnClick();
    });
}

void XButtonEffect::OnDestroy() {
    // The button may be gone first, and a listener id of 0 means Start never added one; either way
    // there is nothing to remove.
    if (m_button && m_listener) m_button->OnClick().RemoveListener(m_listener);
}

void XButtonEffect::OnClick() {
    Corvel::XLog::Debug(this, "on click");
    // The setting is read at each click, so switching sound on or off counts from the next press.
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayEffect", m_effectName);
}
