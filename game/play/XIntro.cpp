#include "game/play/XIntro.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XIntro);

namespace {
// The level-one hand shown and taken away.
const engine::TraceEvent kHintShown("hint.shown");
const engine::TraceEvent kHintHidden("hint.hidden");
constexpr float kPressDelay = 0.3f;
constexpr float kPressedScale = 0.85f;
}  // namespace

void XIntro::Reflect(engine::TypeBuilder<XIntro>& type) {
    type.Field("m_timeDelta", &XIntro::m_timeDelta)
        .Required("m_hand", &XIntro::m_hand, "the hand picture's object")
        .Required("m_circle", &XIntro::m_circle, "the tutorial's own ring");
}

// Hidden as soon as it is made, not before its first frame: the panel it sits on is drawn
// on the frame it opens, and the hand must not flash there.
void XIntro::Awake() {
    auto& controller = XGame::Controller();
    m_events.Register(controller, "OpenIntro", Corvel::XEventHandler(this, &XIntro::OnOpenIntro));
    m_events.Register(controller, "CloseIntro", Corvel::XEventHandler(this, &XIntro::OnCloseIntro));
    GetGameObject().SetActive(false);
}

void XIntro::OnOpenIntro(const Corvel::XEventParams&) {
    Corvel::XLog::Debug(this, "OpenIntro");
    kHintShown.Emit();
    GetGameObject().SetActive(true);
    // Opened twice, two loops would press the hand out of rhythm.
    StopAllRoutines();
    StartRoutine(CrontabRun());
}

void XIntro::OnCloseIntro(const Corvel::XEventParams&) {
    if (!GetGameObject().ActiveSelf()) return;
    Corvel::XLog::Debug(this, "CloseIntro");
    kHintHidden.Emit();
    GetGameObject().SetActive(false);
}

// Never ends by itself. With m_timeDelta at 1 the hand is up for 0.3 s and pressed for 1 s, so a
// press comes every 1.3 s.
engine::Routine XIntro::CrontabRun() {
    while (true) {
        if (m_hand) m_hand->SetLocalScale({1.0f, 1.0f, 1.0f});
        co_await engine::Seconds{kPressDelay};
        if (m_hand) m_hand->SetLocalScale({kPressedScale, kPressedScale, kPressedScale});
        if (m_circle) m_circle->Open({0.0f, 0.0f, 0.0f}, true);
        co_await engine::Seconds{m_timeDelta};
    }
}

void XIntro::OnDestroy() {
    m_events.RemoveAll();
}
