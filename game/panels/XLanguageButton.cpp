#include "game/panels/XLanguageButton.h"

#include "game/panels/PanelManagers.h"

ENGINE_REGISTER_COMPONENT(XLanguageButton);

void XLanguageButton::Reflect(engine::TypeBuilder<XLanguageButton>& type) {
    type.Method("OnOpen", &XLanguageButton::OnOpen);
}

void XLanguageButton::OnOpen() {
    if (auto* ui = PanelManagers::UI("XLanguageButton")) ui->Push("LanguagePanel");
}
