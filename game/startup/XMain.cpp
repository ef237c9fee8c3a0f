/*
 * Carries the entry component from scene load to shutdown. The log routing goes in first, then
 * EntryOf finds the component in the loaded roots, and Configure stores the run's requests, which
 * take effect only when Start reads them. After that, Update handles the back key, while focus and
 * pause notifications meet in SetPaused.
 */
#include "game/startup/XMain.h"

#include <memory>
#include <stdexcept>

#include "engine/app/Input.h"
#include "engine/app/Platform.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIManager.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XMain);

void XMain::Reflect(engine::TypeBuilder<XMain>& type) {
    type.Field("FPS", &XMain::FPS).Field("m_showFps", &XMain::m_showFps);
}

XMain& XMain::EntryOf(const std::vector<engine::Ref<engine::GameObject>>& roots,
                      const std::string& file) {
    if (roots.empty())
        throw std::runtime_error("the scene '" + file +
                                 "' has no root objects; the game starts from its root "
                                 "\"Main\" with an XMain component");
    // Null roots are skipped, and a "Main" without the component does not end the search, so a
    // later "Main" can still match.
    for (const engine::Ref<engine::GameObject>& root : roots)
        if (root && root->Name() == "Main")
            if (XMain* entry = root->GetComponent<XMain>()) return *entry;
    throw std::runtime_error("the scene '" + file +
                             "' has no root \"Main\" with an XMain component; the game "
                             "starts from it");
}

// SetSink returns the previous sink only after it has been given the new one, so the lambda
// captures a shared holder that is filled by the assignment.
void XMain::InstallLogRouting() {
    // The console's own sink still writes; this only holds back the levels the log closed.
    auto write = std::make_shared<engine::Console::Sink>();
    *write = engine::Console::SetSink(
        [write](engine::LogLevel level, const std::string& message, const engine::Object* context) {
            if (Corvel::XLog::IsLog(Corvel::XLog::TypeOf(level)) && *write)
                (*write)(level, message, context);
        });
}

void XMain::Configure(std::optional<engine::LogLevel> logFrom, bool showFps) {
    m_logFrom = logFrom;
    m_showFpsAsked = showFps;
}

void XMain::Start() {
    engine::Time::Current().SetTargetFrameRate(FPS);
    // Closing everything must come before opening the requested level, or it would undo it.
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    if (m_logFrom) Corvel::XLog::OpenLog(Corvel::XLog::FromLevel(*m_logFrom));
    if (m_showFps) m_showFps->SetActive(m_showFpsAsked);
    GetGameObject().DontDestroyOnLoad();
    XGameFacade::Instance().StartUp();
}

// Back steps out of what is in front, as a phone's back key does; only from the first
// screen does it leave, and only where the platform lets a program end itself.
void XMain::Update() {
    engine::Input& input = engine::Input::Current();
    if (!input.BackPressed()) return;
    input.TakeBack();
    Corvel::XUIManager* ui = XGame::UIManager();
    // With no UI manager registered, the press goes on to the platform's exit.
    if (ui && ui->Back()) return;
    engine::BackFromFirstScreen(GetWorld());
}

void XMain::SetPaused(bool value) {
    // Losing focus and then being paused both ask for true; the second returns here, so the
    // session stops once.
    if (value == m_paused) return;
    m_paused = value;
    Corvel::XPluginSDK* plugins = XGame::PluginsSDK();
    // Without the plug-in hub the event below is not sent either, though m_paused has already
    // changed.
    if (!plugins) return;
    if (value)
        plugins->StopSession();
    else
        plugins->StartSession();
    Corvel::XController* controller = XGame::Facade().Controller();
    if (!controller) return;
    controller->SendEvent(value ? "AppPause" : "AppFocus");
}
