#include "framework/ui/XView.h"

#include "engine/core/GameObject.h"
#include "framework/core/ObjectExtension.h"
#include "framework/core/XFacade.h"
#include "framework/ui/XUIManager.h"

namespace Corvel {

ENGINE_REGISTER_COMPONENT(XView);

void XView::Reflect(engine::TypeBuilder<XView>& type) {
    type.Field("m_exitDelta", &XView::m_exitDelta);
}

// A view may wake before start-up has registered the managers its Init needs (a panel
// left active in the scene wakes with it), so it initialises on its first entry only.
void XView::Awake() {}

void XView::Init() {
    ObjectExtension::Assert(this, !m_isInit, "Init has cal");
    m_isInit = true;
}

void XView::OnEnterBefore(const std::shared_ptr<XContext>& /*context*/) {}

void XView::OnEnter(const std::shared_ptr<XContext>& /*context*/) {
    if (!m_isInit) Init();
    GetGameObject().SetActive(true);
}

void XView::OnExit(const std::shared_ptr<XContext>& /*context*/) {
    StopAllRoutines();
    m_closing = StartRoutine(CrontabClose());
}

void XView::OnPause(const std::shared_ptr<XContext>& /*context*/) {}

void XView::OnResume(const std::shared_ptr<XContext>& /*context*/) {}

bool XView::OnBack(const std::shared_ptr<XContext>& /*context*/) {
    return false;
}

bool XView::IsFront() const {
    XFacade* facade = XFacade::Current();
    XUIManager* ui = facade ? facade->GetManager<XUIManager>() : nullptr;
    return ui && ui->IsFront(*this);
}

void XView::CancelClosing() {
    if (m_closing.IsRunning()) StopRoutine(m_closing);
    m_closing = {};
}

engine::Routine XView::CrontabClose() {
    co_await engine::Seconds{m_exitDelta};
    GetGameObject().SetActive(false);
}

}  // namespace Corvel
