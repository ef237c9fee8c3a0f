#include "game/startup/XMain.h"

#include <memory>

#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/app/Platform.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "framework/log/XLog.h"
#include "framework/ui/XUIManager.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XMain);

namespace {

Corvel::XLog::LogType TypeOf(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Error:
            return Corvel::XLog::LogType::Error;
        case engine::LogLevel::Warning:
            return Corvel::XLog::LogType::Warn;
        default:
            return Corvel::XLog::LogType::Info;
    }
}

// The levels --log keeps open: the one named and every level above it.
Corvel::XLog::LogType OpenFrom(engine::LogVerbosity threshold) {
    using T = Corvel::XLog::LogType;
    switch (threshold) {
        case engine::LogVerbosity::Debug:
            return T::All;
        case engine::LogVerbosity::Info:
            return T::Info | T::Warn | T::Error;
        case engine::LogVerbosity::Warning:
            return T::Warn | T::Error;
        case engine::LogVerbosity::Error:
            return T::Error;
    }
    return T::Error;
}

}  // namespace

void XMain::Reflect(engine::TypeBuilder<XMain>& type) {
    type.Field("FPS", &XMain::FPS).Field("m_showFps", &XMain::m_showFps);
}

void XMain::InstallLogRouting() {
    // The console's own sink still writes; this only holds back the levels the log closed.
    auto write = std::make_shared<engine::Console::Sink>();
    *write = engine::Console::SetSink(
        [write](engine::LogLevel level, const std::string& message, const engine::Object* context) {
            if (Corvel::XLog::IsLog(TypeOf(level)) && *write) (*write)(level, message, context);
        });
}

void XMain::Start() {
    engine::Time::Current().SetTargetFrameRate(FPS);
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    const engine::ApplicationOptions* options = engine::Application::Running();
    if (options && options->logLevel) Corvel::XLog::OpenLog(OpenFrom(*options->logLevel));
    if (m_showFps) m_showFps->SetActive(options && options->showFps);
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
    if (ui && ui->Back()) return;
    if (engine::QuitsOnBack()) GetWorld().RequestQuit();
}

void XMain::SetPaused(bool value) {
    if (value == m_paused) return;
    m_paused = value;
    Corvel::XPluginSDK* plugins = XGame::PluginsSDK();
    if (!plugins) return;
    if (value)
        plugins->StopSession();
    else
        plugins->StartSession();
    Corvel::XController* controller = XGame::Facade().Controller();
    if (!controller) return;
    controller->SendEvent(value ? "AppPause" : "AppFocus");
}
