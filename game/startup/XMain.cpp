#include "game/startup/XMain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XMain);

void XMain::Reflect(engine::TypeBuilder<XMain>& type) {
    type.Field("FPS", &XMain::FPS);
}

void XMain::Start() {
    engine::Time::Current().SetTargetFrameRate(FPS);
    Corvel::XLog::CloseLog(Corvel::XLog::LogType::All);
    GetGameObject().DontDestroyOnLoad();
    XGameFacade::Instance().StartUp();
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
