#pragma once
// The stack of view requests. The top is the view in front.
//
// Push pauses the front view and enters the new one a frame later; Pop exits the front
// view and resumes the one below; PopAndPush replaces the front view, leaving the one
// below untouched. A context whose view cannot be resolved stays on the stack; the steps
// that need its view are skipped after the resolution error is logged.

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

private:
    // Pushes, brings the view to the front and starts its entering routine.
    void PushAndEnter(std::shared_ptr<XContext> nextContext);
    void OnEnter(XView& view, std::shared_ptr<XContext> context);
    // The context's view, or nullptr after the failure was logged.
    XView* Resolve(const std::string& viewName);
    static engine::Routine EnterRoutine(engine::Ref<XView> view, std::shared_ptr<XContext> context);

    std::vector<std::shared_ptr<XContext>> m_contextStack;
    engine::Ref<XUIManager> m_uiManager;
};

}  // namespace Corvel
