#pragma once
// The stack of view requests. The top is the view in front.
//
// Push pauses the front view and enters the new one a frame later; Pop exits the front
// view and resumes the one below; PopAndPush replaces the front view, leaving the one
// below untouched. A context whose view cannot be resolved stays on the stack; the steps
// that need its view are skipped after the resolution error is logged.
//
// A view asked for while the same view is still on its way to the front (its entering
// routine waits for the next frame) is asked for once: the repeat is dropped. Two taps in
// one frame, or two handlers reacting to one event, change the view once. A context
// popped before its view entered never enters it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "framework/core/XContext.h"

namespace Corvel {

class XUIManager;
class XView;

class XUIContext {
public:
    void Init(XUIManager& uiManager);

    // Whether a context of that name is anywhere on the stack.
    bool IsOpen(const std::string& viewName) const;
    void Push(std::shared_ptr<XContext> nextContext);
    void Pop();
    void PopAndPush(std::shared_ptr<XContext> nextContext);

    // Bottom first.
    const std::vector<std::shared_ptr<XContext>>& Contexts() const { return m_contextStack; }

    // Whether the view is the one in front and already entered: the only view whose
    // controls change the view. A view still entering, paused below another, or closing
    // is not.
    bool IsFront(const XView& view);
    // Whether this context's view has yet to enter.
    bool IsEntering(const std::shared_ptr<XContext>& context) const;

private:
    // Pushes, brings the view to the front and starts its entering routine.
    void PushAndEnter(std::shared_ptr<XContext> nextContext);
    // Whether the request repeats the one still entering on top; logged when it does.
    bool IsRepeat(const XContext& nextContext, const char* operation) const;
    // Pops the top context: exits its view, and a view still entering never enters.
    void PopTop();
    void OnEnter(XView& view, std::shared_ptr<XContext> context);
    // The context's view, or nullptr after the failure was logged.
    XView* Resolve(const std::string& viewName);
    static engine::Routine EnterRoutine(engine::Ref<XView> view, std::shared_ptr<XContext> context);

    struct Entering {
        std::shared_ptr<XContext> context;
        engine::RoutineHandle routine;
    };

    std::vector<std::shared_ptr<XContext>> m_contextStack;
    // Entering routines started and maybe not yet done (pruned as they finish).
    std::vector<Entering> m_entering;
    engine::Ref<XUIManager> m_uiManager;
};

}  // namespace Corvel
