#pragma once
// The UI manager: the UI root ("Canvas"), the input switch ("EventSystem"), the views
// resolved by name, and the navigation stack.

#include <map>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "framework/core/XContext.h"
#include "framework/core/XManager.h"
#include "framework/ui/XUIContext.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XView.h"

namespace Corvel {

class XUIManager : public XManager {
public:
    void Init() override;

    // The view of a registered name, resolved once; nullptr (and an error logged) otherwise.
    XView* GetView(const std::string& viewName);
    XView* GetView(XUIInfo& uiPath);

    // Switch UI input on and off; nothing happens without an "EventSystem" object.
    void OpenRaycast();
    void CloseRaycast();

    void Push(const std::string& viewName) { Push(XContext::Create(viewName)); }
    void Push(std::shared_ptr<XContext> content);
    void PopAndPush(const std::string& viewName) { PopAndPush(XContext::Create(viewName)); }
    void PopAndPush(std::shared_ptr<XContext> content);
    void Pop();
    bool IsOpen(const std::string& viewName) const;
    // Whether the view is in front and entered (XUIContext::IsFront).
    bool IsFront(const XView& view);
    // Hands the back key to the view in front; false when it had nowhere to go back to
    // (or nothing is in front), which the caller may take as leaving the program.
    bool Back();

    // The navigation stack; nullptr when set-up found no "Canvas".
    const XUIContext* UIContext() const { return m_uiContext.get(); }

private:
    // False, with an error naming the operation, when set-up found no "Canvas".
    bool IsSetUp(const char* operation) const;

    engine::Ref<engine::Transform> m_root;
    std::unique_ptr<std::map<std::string, engine::Ref<XView>>> m_viewMap;
    std::unique_ptr<XUIContext> m_uiContext;
    engine::Ref<engine::GameObject> m_eventSystem;
};

}  // namespace Corvel
