/*
 * Pushes the language list over the current view, and does nothing when there is no UI manager.
 */
#include "game/panels/XLanguageButton.h"

#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XLanguageButton);

void XLanguageButton::Reflect(engine::TypeBuilder<XLanguageButton>& type) {
    type.Method("OnOpen", &XLanguageButton::OnOpen);
}

void XLanguageButton::OnOpen() {
    if (auto* ui = XGame::UIManager()) ui->Push("LanguagePanel");
}
