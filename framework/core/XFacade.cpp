/*
 * Creates the shared controller and the managers' carrier object on first need, then reuses them.
 * GetModel dereferences the controller, so InitFramework must run first.
 */
#include "framework/core/XFacade.h"

#include "framework/core/XException.h"

namespace Corvel {

void XFacade::InitFramework() {
    if (!m_controller) {
        m_controller = std::make_shared<XController>();
        m_controller->Init();
    }
}

void XFacade::StartUp() {
    throw XNotImplementedException("Facade need to be implement.");
}

engine::GameObject& XFacade::GameManager() {
    // Covers both a handle never set and one whose object was destroyed.
    if (!m_gameManager.IsValid()) {
        engine::GameObject& object = engine::GameObject::Create("GameManager");
        object.DontDestroyOnLoad();
        m_gameManager = engine::Ref<engine::GameObject>(&object);
    }
    return *m_gameManager;
}

std::shared_ptr<XFacade>& XFacade::CurrentSlot() {
    static std::shared_ptr<XFacade> current;
    return current;
}

}  // namespace Corvel
