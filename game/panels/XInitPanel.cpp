/*
 * Listens on the controller for two level events and keeps the background picture in step with
 * them. "InitLevel" sets the picture at once, while "ChangeLevel" starts a routine that fades
 * m_bg2 in over m_bg and then hands its picture down. m_change holds the running fade so that a
 * newer one can replace it. Init registers the handlers and OnDestroy removes them, so no event
 * reaches a destroyed panel.
 */
#include "game/panels/XInitPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/log/XLog.h"
#include "game/model/XModelGame.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XInitPanel);

void XInitPanel::Reflect(engine::TypeBuilder<XInitPanel>& type) {
    type.Base<Corvel::XView>()
        .Required("m_bg", &XInitPanel::m_bg, "the panel's background Image")
        .Required("m_bg2", &XInitPanel::m_bg2, "the Image that fades in over the background")
        .Required("m_starGroup", &XInitPanel::m_starGroup, "the panel's star group")
        .Field("m_changeTimeDelta", &XInitPanel::m_changeTimeDelta);
}

void XInitPanel::Init() {
    XView::Init();
    auto& controller = XGame::Controller();
    m_events.Register(controller, "InitLevel",
                      Corvel::XEventHandler(this, &XInitPanel::OnInitLevel));
    m_events.Register(controller, "ChangeLevel",
                      Corvel::XEventHandler(this, &XInitPanel::OnChangeLevel));
}

void XInitPanel::OnEnter(const std::shared_ptr<Corvel::XContext>& context) {
    // The overlay stays hidden until a fade needs it.
    if (m_bg2) m_bg2->SetEnabled(false);
    XView::OnEnter(context);
    if (m_starGroup) m_starGroup->Open();
}

void XInitPanel::OnInitLevel(const Corvel::XEventParams& args) {
    const int level = args.GetArgv<int>(0);
    Corvel::XLog::Debug(this, "OnInitLevel : {0}", level);
    if (m_bg) m_bg->SetSprite(XGame::GetModel<XModelGame>().LoadBgSprite(level));
}

void XInitPanel::OnChangeLevel(const Corvel::XEventParams& args) {
    const int level = args.GetArgv<int>(0);
    Corvel::XLog::Debug(this, "OnChangeLevel : {0}", level);
    // Only the fade is stopped: the view's own closing routine is not ours to end.
    StopRoutine(m_change);
    m_change = StartRoutine(CrontabChange(level));
}

engine::Routine XInitPanel::CrontabChange(int levelId) {
    if (!m_bg2 || !m_bg) co_return;
    engine::Image* overlay = m_bg2.Get();
    overlay->SetEnabled(true);
    overlay->SetSprite(XGame::GetModel<XModelGame>().LoadBgSprite(levelId));
    float elapsed = 0.0f;
    while (elapsed < m_changeTimeDelta) {
        // Opacity follows elapsed time: 0.125 s into a 0.5 s fade gives 0.25. A duration of zero
        // skips the loop and swaps the picture at once.
        overlay->SetAlpha(elapsed / m_changeTimeDelta);
        elapsed += engine::Time::Current().DeltaTime();
        co_await engine::NextFrame{};
        // Either image may have been destroyed during the wait, so both are tested before overlay
        // is used again.
        if (!m_bg2 || !m_bg) co_return;
    }
    // No wait separates these two steps, so no frame shows the old picture again.
    overlay->SetEnabled(false);
    m_bg->SetSprite(overlay->GetSprite());
}

void XInitPanel::OnDestroy() {
    m_events.RemoveAll();
}
