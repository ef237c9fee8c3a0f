#include "framework/ui/XUIContext.h"

#include "framework/core/ObjectExtension.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XView.h"

namespace Corvel {

void XUIContext::Init(XUIManager& uiManager) {
    m_contextStack.clear();
    m_uiManager = engine::Ref<XUIManager>(&uiManager);
}

bool XUIContext::IsOpen(const std::string& viewName) const {
    for (auto it = m_contextStack.rbegin(); it != m_contextStack.rend(); ++it)
        if ((*it)->Name() == viewName) return true;
    return false;
}

XView* XUIContext::Resolve(const std::string& viewName) {
    try {
        return m_uiManager->GetView(viewName);
    } catch (const XAssertException& failure) {
        // The view cannot be had; navigation goes on without it.
        XLog::Error(failure.what());
        return nullptr;
    }
}

void XUIContext::Push(std::shared_ptr<XContext> nextContext) {
    ObjectExtension::Assert(this, nextContext != nullptr,
                            "Push needs a context: make one with XContext::Create(viewName).");
    XLog::Warn("Push : {0}", nextContext->Name());
    if (!m_contextStack.empty()) {
        std::shared_ptr<XContext> top = m_contextStack.back();
        if (XView* view = Resolve(top->Name())) view->OnPause(top);
    }
    PushAndEnter(std::move(nextContext));
}

void XUIContext::Pop() {
    XLog::Warn("Pop");
    if (!m_contextStack.empty()) {
        std::shared_ptr<XContext> popped = m_contextStack.back();
        m_contextStack.pop_back();
        if (XView* view = Resolve(popped->Name())) view->OnExit(popped);
    }
    if (!m_contextStack.empty()) {
        std::shared_ptr<XContext> top = m_contextStack.back();
        if (XView* view = Resolve(top->Name())) view->OnResume(top);
    }
}

void XUIContext::PopAndPush(std::shared_ptr<XContext> nextContext) {
    ObjectExtension::Assert(
        this, nextContext != nullptr,
        "PopAndPush needs a context: make one with XContext::Create(viewName).");
    XLog::Warn("PopAndPush : {0}", nextContext->Name());
    if (!m_contextStack.empty()) {
        std::shared_ptr<XContext> popped = m_contextStack.back();
        m_contextStack.pop_back();
        if (XView* view = Resolve(popped->Name())) view->OnExit(popped);
    }
    PushAndEnter(std::move(nextContext));
}

void XUIContext::PushAndEnter(std::shared_ptr<XContext> nextContext) {
    m_contextStack.push_back(nextContext);
    XView* view = Resolve(nextContext->Name());
    if (!view) return;
    // Asked for again while it is still closing: it stays open.
    view->CancelClosing();
    view->GetTransform().SetAsLastSibling();
    OnEnter(*view, std::move(nextContext));
}

void XUIContext::OnEnter(XView& view, std::shared_ptr<XContext> context) {
    m_uiManager->StartRoutine(EnterRoutine(engine::Ref<XView>(&view), std::move(context)));
}

engine::Routine XUIContext::EnterRoutine(engine::Ref<XView> view,
                                         std::shared_ptr<XContext> context) {
    view->OnEnterBefore(context);
    co_await engine::NextFrame{};
    if (view) view->OnEnter(context);
}

}  // namespace Corvel
