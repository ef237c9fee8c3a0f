#pragma once
// A UI scene for navigation tests: "Canvas" with pre-placed panels whose views record
// every lifecycle call, "EventSystem", an XUIRegister listing the panels, and the UI
// manager registered on the facade.

#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "engine/core/GameObject.h"
#include "framework/ui/XUIInfo.h"
#include "framework/ui/XUIManager.h"
#include "framework/ui/XUIRegister.h"
#include "framework/ui/XView.h"

namespace fwtest {

// Every lifecycle call as "View.Call"; "|" marks a frame step.
inline std::vector<std::string> g_viewLog;

class RecordingView : public Corvel::XView {
public:
    using Ptr = const std::shared_ptr<Corvel::XContext>&;
    void Init() override {
        XView::Init();
        Record("Init");
    }
    void OnEnterBefore(Ptr c) override {
        XView::OnEnterBefore(c);
        Record("OnEnterBefore");
        lastContext = c;
    }
    void OnEnter(Ptr c) override {
        XView::OnEnter(c);
        Record("OnEnter");
        lastContext = c;
    }
    void OnExit(Ptr c) override {
        XView::OnExit(c);
        Record("OnExit");
    }
    void OnPause(Ptr c) override {
        XView::OnPause(c);
        Record("OnPause");
    }
    void OnResume(Ptr c) override {
        XView::OnResume(c);
        Record("OnResume");
    }
    bool IsInit() const { return m_isInit; }
    std::shared_ptr<Corvel::XContext> lastContext;

private:
    void Record(const char* call) { g_viewLog.push_back(GetGameObject().Name() + "." + call); }
};

class ViewTest : public FrameworkTest {
protected:
    ViewTest() {
        g_viewLog.clear();
        Corvel::XUIInfo::Clear();
        Corvel::XUIInfo::SetTemplateLoader(nullptr);
    }
    ~ViewTest() override {
        Corvel::XUIInfo::Clear();
        Corvel::XUIInfo::SetTemplateLoader(nullptr);
    }

    // Builds the scene with these panels and starts the UI manager, as start-up does.
    // Every panel is initialised at its first enter, active or not.
    void BuildScene(const std::vector<std::string>& panels, bool panelsActive = true,
                    bool withEventSystem = true) {
        canvas = &world.CreateObject("Canvas");
        if (withEventSystem) eventSystem = &world.CreateObject("EventSystem");
        auto& registerObject = world.CreateObject("UIRegister");
        registerObject.SetActive(false);  // so its creation step runs once m_views is set
        auto& reg = registerObject.AddComponent<Corvel::XUIRegister>();
        for (const std::string& name : panels) {
            auto& panel = world.CreateObject(name, &canvas->GetTransform());
            panel.SetActive(panelsActive);
            views[name] = &panel.AddComponent<RecordingView>();
            reg.m_views.emplace_back(views[name]);
        }
        registerObject.SetActive(true);
        ui = facade->RegisterManager<Corvel::XUIManager>();
        g_viewLog.clear();
        console.Clear();
    }
    void Step() {
        g_viewLog.push_back("|");
        world.Step(0.1f);
    }
    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        for (auto& c : ui->UIContext()->Contexts()) names.push_back(c->Name());
        return names;
    }
    bool Active(const std::string& view) { return views.at(view)->GetGameObject().ActiveSelf(); }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* eventSystem = nullptr;
    std::map<std::string, RecordingView*> views;
    Corvel::XUIManager* ui = nullptr;
};

}  // namespace fwtest
