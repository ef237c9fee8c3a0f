#include "game/panels/XGameOverPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "framework/core/XContext.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XGameOverPanel);

namespace {
// A draw from 0 to 99 above this shows an advertisement: 49 restarts in 100.
constexpr int kAdsThreshold = 50;
}  // namespace

void XGameOverPanel::Reflect(engine::TypeBuilder<XGameOverPanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_leftInfo", &XGameOverPanel::m_leftInfo, "the panel's count label")
        .Method("OnSelectLevel", &XGameOverPanel::OnSelectLevel)
        .Method("OnOpenRank", &XGameOverPanel::OnOpenRank)
        .Method("OnRestart", &XGameOverPanel::OnRestart);
}

void XGameOverPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    // A request made without a bundle carries no count either.
    const int left = context && context->Bundle() ? context->Bundle()->GetInt("LeftCount") : 0;
    Corvel::XLog::Debug(this, "LeftCount : {0}", left);
    // The caption agrees with the number: "1 piece left", "2 pieces left".
    Corvel::XI18NLabel::SetCountUnder(GetGameObject(), "PiecesLeft", left);
    if (m_leftInfo) m_leftInfo->SetText(std::to_string(left));
}

void XGameOverPanel::OnSelectLevel() {
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XGameOverPanel::OnOpenRank() {
    if (auto* plugins = XGame::PluginsSDK()) plugins->OpenGameCenter();
}

void XGameOverPanel::OnRestart() {
    if (engine::Random::Current().Range(0, 100) > kAdsThreshold)
        if (auto* plugins = XGame::PluginsSDK())
            plugins->ShowAds(Corvel::EAdsType::FullScreen, Corvel::EAdsPos::Center);
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("GamePanel");
}
