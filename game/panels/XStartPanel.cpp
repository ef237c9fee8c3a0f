/*
 * Runs the start screen: each entry refreshes the star total and starts two short routines, one
 * logging the visit and one asking for music. The buttons lead on through the UI manager or the
 * plugins, and act only while this panel is in front. Levels are handed over through the model,
 * not as arguments.
 */
#include "game/panels/XStartPanel.h"

#include <string>

#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"
#include "game/startup/XLeaderboardControls.h"

ENGINE_REGISTER_COMPONENT(XStartPanel);

void XStartPanel::Reflect(engine::TypeBuilder<XStartPanel>& type) {
    type.Base<Corvel::XView>()
        .Field("m_starTotal", &XStartPanel::m_starTotal)
        .Method("OnClickStart", &XStartPanel::OnClickStart)
        .Method("OnSelectLevel", &XStartPanel::OnSelectLevel)
        .Method("OnOpenRank", &XStartPanel::OnOpenRank);
}

void XStartPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    XLeaderboardControls::Apply(GetGameObject());
    // Sent on the first entry only: m_initStart stays true for the component's life, so coming
    // back from a game skips it.
    if (!m_initStart)
        XGame::Controller().SendEvent("InitLevel", XGame::GetModel<XModelGame>().LastLevelID());
    m_initStart = true;
    ShowStarTotal();
    StartRoutine(CrontabLog());
    StartRoutine(CrontabMusic());
}

void XStartPanel::ShowStarTotal() {
    if (!m_starTotal) return;
    const auto& model = XGame::GetModel<XModelGame>();
    m_starTotal->SetText(std::to_string(model.TotalStars()) + " / " +
                         std::to_string(XModelGame::MaxTotalStars));
}

// Coming back from the level list shows the stars again (another tab may have saved).
void XStartPanel::OnResume(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnResume(context);
    ShowStarTotal();
}

// The sound controller gathers its clips a frame after start: two frames on, the music is
// heard (asked again on a later entry, it plays on).
engine::Routine XStartPanel::CrontabMusic() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // Read after the waits, so a switch flipped during those two frames still counts.
    if (XGame::GetModel<XModelGame>().IsOpenSound())
        XGame::Controller().SendEvent("PlayMusic", std::string("Music"));
}

engine::Routine XStartPanel::CrontabLog() {
    co_await engine::NextFrame{};
    if (auto* plugins = XGame::PluginsSDK())
        plugins->LogEvent("Panel", {{"Panel", std::string("StartPanel")}});
}

bool XStartPanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    return false;
}

void XStartPanel::OnClickStart() {
    if (!IsFront()) return;
    auto& model = XGame::GetModel<XModelGame>();
    // Must precede the panel change: the game panel's OnEnter loads whatever CurrentLevelID names,
    // so a stale value would start the wrong level.
    model.CurrentLevelID = model.LastLevelID();
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("GamePanel");
}

void XStartPanel::OnSelectLevel() {
    if (!IsFront()) return;
    // Pushed on top rather than swapped in, so this panel stays beneath and OnResume runs when the
    // list closes.
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XStartPanel::OnOpenRank() {
    if (!IsFront()) return;
    if (auto* plugins = XGame::PluginsSDK()) plugins->OpenGameCenter();
}
