/*
 * Finds the scene's UI objects at set-up, resolves registered views to live components and
 * forwards navigation requests to the context stack. Init has to run first, because it creates
 * both the view map and the stack. Without a canvas both stay null: GetView, Push, PopAndPush and
 * Pop then log an error and do nothing, while IsFront, IsOpen and Back quietly return false. A
 * view is cached under its entry's name, so later requests skip loading and parenting.
 */
#include "framework/ui/XUIManager.h"

#include "framework/core/ObjectExtension.h"
#include "framework/log/XLog.h"

namespace Corvel {

void XUIManager::Init() {
    XLog::Info("UI Manager Init.");
    // Looked up before the canvas check, so input can be switched even when set-up stops below.
    m_eventSystem = engine::Ref<engine::GameObject>(engine::GameObject::Find("EventSystem"));
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        XLog::Error("Canvas not find!");
        return;
    }
    m_root = engine::Ref<engine::Transform>(&canvas->GetTransform());
    m_viewMap = std::make_unique<std::map<std::string, engine::Ref<XView>>>();
    // Created right after the view map and never without it: a non-null context is what IsSetUp
    // tests, and GetView relies on that before it dereferences m_viewMap.
    m_uiContext = std::make_unique<XUIContext>();
    m_uiContext->Init(*this);
}

bool XUIManager::IsSetUp(const char* operation) const {
    if (m_uiContext) return true;
    XLog::Error(this,
                "UI Manager has no Canvas, {0} ignored: place an object named \"Canvas\" in the "
                "scene before start-up.",
                operation);
    return false;
}

XView* XUIManager::GetView(const std::string& viewName) {
    std::shared_ptr<XUIInfo> info = XUIInfo::GetUIInfo(viewName);
    if (!info) {
        XLog::Error("Get View Failed. because the {0} not exist info.", viewName);
        return nullptr;
    }
    return GetView(*info);
}

XView* XUIManager::GetView(XUIInfo& uiPath) {
    if (!IsSetUp("GetView")) return nullptr;
    auto& viewMap = *m_viewMap;
    if (!viewMap.contains(uiPath.Name())) {
        // Only an entry without an object is loaded; a pre-placed view already has one. Load
        // throws on failure, so nothing is cached then.
        if (uiPath.UIObject().IsNull()) uiPath.Load();
        ObjectExtension::Assert(this, uiPath.UIObject().IsValid(), "UIPath.UIObject == null");
        engine::GameObject& object = *uiPath.UIObject();
        // An object that already has a parent keeps its place in the scene; only a root object
        // moves under the canvas.
        if (!object.GetTransform().Parent() && m_root)
            object.GetTransform().SetParent(m_root.Get(), false);
        object.SetName(uiPath.Name());
        if (XView* view = object.GetComponent<XView>()) {
            viewMap.emplace(uiPath.Name(), engine::Ref<XView>(view));
        } else {
            // Nothing is cached in this case, so the next request runs these steps again and logs
            // again, but the entry keeps its object and is not cloned a second time.
            XLog::Error("Instance View Failed. because the {0} view no XView Component.",
                        uiPath.Name());
        }
    }
    auto it = viewMap.find(uiPath.Name());
    return it == viewMap.end() ? nullptr : it->second.Get();
}

void XUIManager::OpenRaycast() {
    if (m_eventSystem) m_eventSystem->SetActive(true);
}

void XUIManager::CloseRaycast() {
    if (m_eventSystem) m_eventSystem->SetActive(false);
}

void XUIManager::Push(std::shared_ptr<XContext> content) {
    if (IsSetUp("Push")) m_uiContext->Push(std::move(content));
}

void XUIManager::PopAndPush(std::shared_ptr<XContext> content) {
    if (IsSetUp("PopAndPush")) m_uiContext->PopAndPush(std::move(content));
}

void XUIManager::Pop() {
    if (IsSetUp("Pop")) m_uiContext->Pop();
}

bool XUIManager::IsFront(const XView& view) {
    return m_uiContext && m_uiContext->IsFront(view);
}

bool XUIManager::Back() {
    if (!m_uiContext || m_uiContext->Contexts().empty()) return false;
    // A copy of the shared pointer, not a reference into the stack: OnBack may pop this context,
    // and it must stay alive until the call returns.
    const std::shared_ptr<XContext> top = m_uiContext->Contexts().back();
    XLog::Debug("Back : {0}", top->Name());
    // A view on its way in has not shown yet: back goes to where the player still is, which
    // the request already left, so the request stands and the key does nothing.
    if (m_uiContext->IsEntering(top)) return true;
    XView* view = GetView(top->Name());
    return view && view->OnBack(top);
}

bool XUIManager::IsOpen(const std::string& viewName) const {
    return m_uiContext && m_uiContext->IsOpen(viewName);
}

}  // namespace Corvel
