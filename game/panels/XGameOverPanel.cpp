#include "game/panels/XGameOverPanel.h"

#include <string>

#include "engine/app/Input.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/core/XContext.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8NManager.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"
#include "game/startup/XLeaderboardControls.h"

ENGINE_REGISTER_COMPONENT(XGameOverPanel);

namespace {
// A draw from 0 to 99 above this shows an advertisement: 49 restarts in 100.
constexpr int kAdsThreshold = 50;
}  // namespace

void XGameOverPanel::Reflect(engine::TypeBuilder<XGameOverPanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_leftInfo", &XGameOverPanel::m_leftInfo, "the panel's count label")
        .Field("m_levelInfo", &XGameOverPanel::m_levelInfo)
        .Field("m_card", &XGameOverPanel::m_card)
        .Field("m_enterDelay", &XGameOverPanel::m_enterDelay)
        .Field("m_enterTime", &XGameOverPanel::m_enterTime)
        .Method("OnSelectLevel", &XGameOverPanel::OnSelectLevel)
        .Method("OnOpenRank", &XGameOverPanel::OnOpenRank)
        .Method("OnRestart", &XGameOverPanel::OnRestart);
}

void XGameOverPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnEnter(context);
    XLeaderboardControls::Apply(GetGameObject());
    FitCard();
    if (m_levelInfo && context && context->Bundle()) {
        const int level = context->Bundle()->GetInt("LevelId");
        auto* texts = XGame::Il18Manager();
        // Its label keeps the number, so the caption follows a change of language at once.
        if (level <= 0 || !Corvel::XI18NLabel::SetValueOn(*m_levelInfo, level)) {
            m_levelInfo->SetText(level <= 0 ? std::string()
                                 : texts    ? texts->GetValueByKey("LevelNumber", level)
                                            : std::to_string(level));
        }
    }
    // "So close!" only for a piece that ended near its own ground; a clear miss ("Missed"
    // in the bundle) is said plainly, by the title's own "Missed" label in its place.
    const bool missed = context && context->Bundle() && context->Bundle()->GetBool("Missed");
    for (Corvel::XI18NLabel* label :
         GetGameObject().GetComponentsInChildren<Corvel::XI18NLabel>(true)) {
        if (label->Key() == "Missed") label->GetGameObject().SetActive(missed);
        if (label->Key() == "GameOver")
            if (auto* text = label->GetComponent<engine::Text>()) text->SetEnabled(!missed);
    }
    m_cardIn = false;
    m_cardShown = false;
    m_restarting = false;
    StartRoutine(CrontabEnterCard());
    // A request made without a bundle carries no count either.
    const int left = context && context->Bundle() ? context->Bundle()->GetInt("LeftCount") : 0;
    Corvel::XLog::Debug(this, "LeftCount : {0}", left);
    // The caption agrees with the number: "1 piece left", "2 pieces left".
    Corvel::XI18NLabel::SetCountUnder(GetGameObject(), "PiecesLeft", left);
    if (m_leftInfo) m_leftInfo->SetText(std::to_string(left));
}

namespace {
// Overshoots a little before it settles, so the card lands rather than stops.
float EaseOutBack(float t) {
    constexpr float c = 1.4f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}
}  // namespace

engine::Routine XGameOverPanel::CrontabEnterCard() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = &GetGameObject().AddComponent<engine::CanvasGroup>();
    engine::Transform& grown = m_card ? m_card->GetTransform() : GetTransform();
    const engine::Ref<engine::CanvasGroup> fade(group);
    auto show = [&](float t) {
        if (fade) fade->SetAlpha(t);
        grown.SetLocalScale(glm::vec3(0.8f + 0.2f * EaseOutBack(t)));
    };
    show(0.0f);
    group->SetInteractable(false);
    if (m_enterDelay > 0.0f) co_await engine::Seconds{m_enterDelay};
    if (fade) fade->SetInteractable(true);
    m_cardShown = true;
    for (float t = 0.0f; t < m_enterTime; t += engine::Time::Current().DeltaTime()) {
        show(t / m_enterTime);
        co_await engine::NextFrame{};
    }
    show(1.0f);
    m_cardIn = true;
}

void XGameOverPanel::OnExit(const std::shared_ptr<Corvel::XContext>& context) {
    XView::OnExit(context);
    // An exit during the entrance leaves the panel as it should look when next shown.
    if (auto* group = GetComponent<engine::CanvasGroup>()) {
        group->SetAlpha(1.0f);
        group->SetInteractable(true);
    }
    (m_card ? m_card->GetTransform() : GetTransform()).SetLocalScale(glm::vec3(1.0f));
}

namespace {
engine::RectTransform* ChildRect(engine::GameObject& panel, const char* name) {
    engine::RectTransform* found = nullptr;
    panel.GetTransform().ForEachChild([&](engine::Transform& child) {
        if (!found && child.GetGameObject().Name() == name)
            found = child.GetGameObject().GetComponent<engine::RectTransform>();
    });
    return found;
}
float Bottom(const engine::RectTransform::Layout& l) {
    return l.anchoredPosition.y - l.sizeDelta.y * l.pivot.y;
}
}  // namespace

void XGameOverPanel::FitCard() {
    engine::RectTransform* card = ChildRect(GetGameObject(), "Card");
    engine::RectTransform* rank = ChildRect(GetGameObject(), "RankButton");
    engine::RectTransform* levels = ChildRect(GetGameObject(), "LevelsButton");
    if (!card || !rank || !levels) return;
    if (!m_cardMeasured) {
        m_cardLayout[0] = card->LayoutFor(false);
        m_cardLayout[1] = card->LayoutFor(true);
        m_cardMeasured = true;
    }
    const bool hidden = !rank->GetGameObject().ActiveSelf();
    for (bool landscape : {false, true}) {
        engine::RectTransform::Layout l = m_cardLayout[landscape ? 1 : 0];
        if (hidden) {
            const float gap =
                Bottom(levels->LayoutFor(landscape)) - Bottom(rank->LayoutFor(landscape));
            l.sizeDelta.y -= gap;
            l.anchoredPosition.y += gap * (1.0f - l.pivot.y);
        }
        if (landscape) {
            card->SetLandscapeSizeDelta(l.sizeDelta);
            card->SetLandscapeAnchoredPosition(l.anchoredPosition);
        } else {
            card->SetSizeDelta(l.sizeDelta);
            card->SetAnchoredPosition(l.anchoredPosition);
        }
    }
}

bool XGameOverPanel::Accepts() const {
    return m_cardShown && !m_restarting && IsFront();
}

void XGameOverPanel::Update() {
    engine::Input& input = engine::Input::Current();
    if (!input.SubmitPressed() || !Accepts()) return;
    input.TakeSubmit();
    OnRestart();
}

bool XGameOverPanel::OnBack(const std::shared_ptr<Corvel::XContext>& /*context*/) {
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("StartPanel");
    return true;
}

void XGameOverPanel::OnSelectLevel() {
    if (!Accepts()) return;
    XGame::Controller().SendEvent("DestroyMap");
    if (auto* ui = XGame::UIManager()) ui->Push("SelectLevelPanel");
}

void XGameOverPanel::OnOpenRank() {
    if (!Accepts()) return;
    if (auto* plugins = XGame::PluginsSDK()) plugins->OpenGameCenter();
}

void XGameOverPanel::OnRestart() {
    if (!Accepts()) return;
    m_restarting = true;
    if (engine::Random::Current().Range(0, 100) > kAdsThreshold)
        if (auto* plugins = XGame::PluginsSDK())
            plugins->ShowAds(Corvel::EAdsType::FullScreen, Corvel::EAdsPos::Center);
    if (auto* ui = XGame::UIManager()) ui->PopAndPush("GamePanel");
}
