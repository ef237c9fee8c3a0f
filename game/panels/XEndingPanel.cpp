/*
 * Opens the star group on entry and turns the panel's two buttons into view changes. Going home
 * shares OnBack, which drops the map before the start panel replaces this one. The buttons act
 * only while the panel is in front.
 */
#include "game/panels/XEndingPanel.h"

#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XEndingPanel);

void XEndingPanel::Reflect(engine::TypeBuilder<XEndingPanel>& type) {
    type.Base<Corvel::XView>()
        .Field("m_starGroup", &XEndingPanel::m_starGroup)
        .Method("OnSelectLevel", &XEndingPanel::OnSelectLevel)
        .Method("OnClickHome", &XEndingPanel::OnClickHome);
}

void XEndingPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    if (m_starGroup) m_starGroup->Open();
}

bool XEndingPanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    // The won level's map has nothing more to show.
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("StartPanel");
    return true;
}

void XEndingPanel::OnSelectLevel() {
    if (!IsFront()) return;
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XEndingPanel::OnClickHome() {
    if (!IsFront()) return;
    // OnBack ignores its context, so null is fine here.
    OnBack(nullptr);
}
