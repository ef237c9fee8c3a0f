#include "framework/il8n/XI18NLabel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/core/XFacade.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/log/XLog.h"

namespace Corvel {

ENGINE_REGISTER_COMPONENT(XI18NLabel);

void XI18NLabel::Reflect(engine::TypeBuilder<XI18NLabel>& type) {
    type.Field("m_key", &XI18NLabel::m_key);
}

void XI18NLabel::OnEnable() {
    // Before the framework is up (a scene's first wake) Start fills the text and says what
    // is missing; here only what is ready now is used.
    XFacade* facade = XFacade::Current();
    XIl8NManager* il8n = facade ? facade->GetManager<XIl8NManager>() : nullptr;
    auto* label = GetComponent<engine::Text>();
    // Made in code, a label gets its key after it is added (and enabled).
    if (il8n && label && !m_key.empty()) label->SetText(il8n->GetValueByKey(m_key));
}

void XI18NLabel::Start() {
    OnChangeLanguage(XEventParams{});
    XFacade* facade = XFacade::Current();
    if (!facade || !facade->Controller()) {
        XLog::Error(this,
                    "XI18NLabel on {0} found no framework controller; it will not follow "
                    "language changes. Start the facade before the first frame.",
                    GetGameObject().Name());
        return;
    }
    facade->Controller()->RegisterEvent("OnChangeLanguage",
                                        XEventHandler(this, &XI18NLabel::OnChangeLanguage));
    m_registered = true;
}

void XI18NLabel::OnDestroy() {
    if (!m_registered) return;
    if (XFacade* facade = XFacade::Current(); facade && facade->Controller())
        facade->Controller()->RemoveEvent("OnChangeLanguage",
                                          XEventHandler(this, &XI18NLabel::OnChangeLanguage));
    m_registered = false;
}

void XI18NLabel::OnChangeLanguage(const XEventParams& /*params*/) {
    auto* label = GetComponent<engine::Text>();
    if (!label) {
        XLog::Error(this,
                    "XI18NLabel on {0} has no Text to show \"{1}\" in; add a Text component "
                    "to the same object",
                    GetGameObject().Name(), m_key);
        return;
    }
    XFacade* facade = XFacade::Current();
    XIl8NManager* il8n = facade ? facade->GetManager<XIl8NManager>() : nullptr;
    if (!il8n) {
        XLog::Error(this,
                    "XI18NLabel on {0} found no XIl8NManager; register the managers before "
                    "the first frame",
                    GetGameObject().Name());
        return;
    }
    label->SetText(il8n->GetValueByKey(m_key));
}

}  // namespace Corvel
