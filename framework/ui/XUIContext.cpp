/*
 * Turns navigation requests into calls on the views. Push and PopAndPush drop a repeat, pause or
 * exit the front view, then go through PushAndEnter and OnEnter to EnterRoutine, which waits a
 * frame before the view enters. m_contextStack holds the order of the views, and m_entering ties a
 * context to its routine so that PopTop can stop it. Init has to come first, since views are
 * resolved and routines started through the manager it stores.
 */
#include "framework/ui/XUIContext.h"

#include <vector>

#include "engine/core/Trace.h"
#include "framework/core/ObjectExtension.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XView.h"

namespace Corvel {

namespace {
// The view stack's changes as the trace shows them: a view put in front of the others, the
// front one taken away, the front one replaced, and an ask for a view already on its way in.
const engine::TraceEvent kViewPush("view.push");
const engine::TraceEvent kViewPop("view.pop");
const engine::TraceEvent kViewReplace("view.replace");
const engine::TraceEvent kViewRepeat("view.repeat");
}  // namespace

void XUIContext::Init(XUIManager& uiManager) {
    m_contextStack.clear();
    m_uiManager = engine::Ref<XUIManager>(&uiManager);
}

bool XUIContext::IsOpen(const std::string& viewName) const {
    for (auto it = m_contextStack.rbegin(); it != m_contextStack.rend(); ++it)
        if ((*it)->Name() == viewName) return true;
    return false;
}

// Only XAssertException is turned into nullptr; other exceptions pass through to the caller.
XView* XUIContext::Resolve(const std::string& viewName) {
    try {
        return m_uiManager->GetView(viewName);
    } catch (const XAssertException& failure) {
        // The view cannot be had; navigation goes on without it.
        XLog::Error(failure.what());
        return nullptr;
    }
}

// Matches the context object, not its name, so two contexts of one view stay distinct. A finished
// routine may still be listed until the next OnEnter prunes it, hence the IsRunning test.
bool XUIContext::IsEntering(const std::shared_ptr<XContext>& context) const {
    for (const Entering& e : m_entering)
        if (e.context == context && e.routine.IsRunning()) return true;
    return false;
}

bool XUIContext::IsFront(const XView& view) {
    if (m_contextStack.empty()) return false;
    const std::shared_ptr<XContext>& top = m_contextStack.back();
    if (IsEntering(top)) return false;
    // Tested before Resolve, so that asking about a name without a registry entry does not log an
    // error each time.
    const std::shared_ptr<XUIInfo> info = XUIInfo::GetUIInfo(top->Name());
    return info && Resolve(top->Name()) == &view;
}

bool XUIContext::IsRepeat(const XContext& nextContext, const char* operation) const {
    if (m_contextStack.empty()) return false;
    const std::shared_ptr<XContext>& top = m_contextStack.back();
    // Names are compared because the manager's Push by name calls XContext::Create for each
    // request. Only the top counts: A, B, A asked for in one frame is no repeat, as B is on top by
    // then.
    if (top->Name() != nextContext.Name() || !IsEntering(top)) return false;
    XLog::Debug("{0} : {1} is on its way to the front already; the repeat is dropped", operation,
                nextContext.Name());
    kViewRepeat.Emit({{"view", nextContext.Name()}, {"operation", operation}});
    return true;
}

void XUIContext::Push(std::shared_ptr<XContext> nextContext) {
    ObjectExtension::Assert(this, nextContext != nullptr,
                            "Push needs a context: make one with XContext::Create(viewName).");
    // Comes before OnPause: a dropped repeat must not pause the view that is on its way in.
    if (IsRepeat(*nextContext, "Push")) return;
    XLog::Warn("Push : {0}", nextContext->Name());
    kViewPush.Emit({{"view", nextContext->Name()}});
    if (!m_contextStack.empty()) {
        // A copy of the pointer, which keeps the context alive even if OnPause changes the stack.
        std::shared_ptr<XContext> top = m_contextStack.back();
        if (XView* view = Resolve(top->Name())) view->OnPause(top);
    }
    PushAndEnter(std::move(nextContext));
}

void XUIContext::PopTop() {
    if (m_contextStack.empty()) return;
    std::shared_ptr<XContext> popped = m_contextStack.back();
    m_contextStack.pop_back();
    for (auto it = m_entering.begin(); it != m_entering.end(); ++it) {
        if (it->context != popped) continue;
        // Without this the routine would go on after its frame and activate a view that has
        // already exited. The view's own StopAllRoutines does not serve here, as the routine was
        // started on the manager.
        if (it->routine.IsRunning() && m_uiManager) m_uiManager->StopRoutine(it->routine);
        m_entering.erase(it);
        // The erase invalidates the iterator, so the loop has to end here.
        break;
    }
    if (XView* view = Resolve(popped->Name())) view->OnExit(popped);
}

void XUIContext::Pop() {
    XLog::Warn("Pop");
    if (engine::Trace::IsOn() && !m_contextStack.empty())
        kViewPop.Emit({{"view", m_contextStack.back()->Name()}});
    PopTop();
    if (!m_contextStack.empty()) {
        std::shared_ptr<XContext> top = m_contextStack.back();
        if (XView* view = Resolve(top->Name())) view->OnResume(top);
    }
}

void XUIContext::PopAndPush(std::shared_ptr<XContext> nextContext) {
    ObjectExtension::Assert(
        this, nextContext != nullptr,
        "PopAndPush needs a context: make one with XContext::Create(viewName).");
    if (IsRepeat(*nextContext, "PopAndPush")) return;
    XLog::Warn("PopAndPush : {0}", nextContext->Name());
    if (engine::Trace::IsOn())
        kViewReplace.Emit({{"view", nextContext->Name()},
                           {"from", m_contextStack.empty() ? "" : m_contextStack.back()->Name()}});
    // With A, B on the stack and C asked for, B exits and the stack becomes A, C; A is neither
    // resumed nor paused. Exiting first also matters when a view replaces itself: OnExit starts
    // its closing, which PushAndEnter then cancels.
    PopTop();
    PushAndEnter(std::move(nextContext));
}

void XUIContext::PushAndEnter(std::shared_ptr<XContext> nextContext) {
    // Pushed before the view is resolved, so a later Pop takes away this request and not the one
    // below it, even when there is no view.
    m_contextStack.push_back(nextContext);
    XView* view = Resolve(nextContext->Name());
    if (!view) return;
    // Asked for again while it is still closing: it stays open.
    view->CancelClosing();
    view->GetTransform().SetAsLastSibling();
    OnEnter(*view, std::move(nextContext));
}

void XUIContext::OnEnter(XView& view, std::shared_ptr<XContext> context) {
    std::erase_if(m_entering, [](const Entering& e) { return !e.routine.IsRunning(); });
    engine::RoutineHandle routine =
        m_uiManager->StartRoutine(EnterRoutine(engine::Ref<XView>(&view), context));
    m_entering.push_back({std::move(context), std::move(routine)});
}

// Both parameters are taken by value because the routine outlives the call that started it;
// references could dangle after the wait.
engine::Routine XUIContext::EnterRoutine(engine::Ref<XView> view,
                                         std::shared_ptr<XContext> context) {
    view->OnEnterBefore(context);
    co_await engine::NextFrame{};
    // The view may be gone after a frame, so the reference is tested again.
    if (view) view->OnEnter(context);
}

}  // namespace Corvel
