/*
 * Plays a rising and falling pulse on the main camera's field of view, asked for by two controller
 * events. Both handlers lead to CrontabTween, which moves the angle once a frame, and differ in
 * the time it starts from.
 */
#include "game/camera/XCameraTweenFOV.h"

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "framework/log/XLog.h"
#include "game/startup/XGame.h"

ENGINE_REGISTER_COMPONENT(XCameraTweenFOV);

void XCameraTweenFOV::Reflect(engine::TypeBuilder<XCameraTweenFOV>& type) {
    type.Field("m_timeDelta", &XCameraTweenFOV::m_timeDelta);
}

void XCameraTweenFOV::Start() {
    auto& controller = XGame::Controller();
    m_events.Register(controller, "CloseAndOpenCamera",
                      Corvel::XEventHandler(this, &XCameraTweenFOV::OnCloseAndOpenCamera));
    m_events.Register(controller, "OpenCamera",
                      Corvel::XEventHandler(this, &XCameraTweenFOV::OnOpenCamera));
}

void XCameraTweenFOV::OnCloseAndOpenCamera(const Corvel::XEventParams&) {
    // Two tweens running together would both write the angle, and the later one would win each
    // frame.
    StopAllRoutines();
    StartRoutine(CrontabCloseAndOpen());
}

void XCameraTweenFOV::OnOpenCamera(const Corvel::XEventParams&) {
    StopAllRoutines();
    StartRoutine(CrontabOpen());
}

engine::Routine XCameraTweenFOV::CrontabCloseAndOpen() {
    return CrontabTween(0.0f);
}

// Starting half-way is the moment of the widest view.
engine::Routine XCameraTweenFOV::CrontabOpen() {
    return CrontabTween(m_timeDelta * 0.5f);
}

engine::Routine XCameraTweenFOV::CrontabTween(float time) {
    engine::Ref<engine::Camera> camera(engine::Camera::Main());
    if (!camera) {
        Corvel::XLog::Error(this, "{0}",
                            "XCameraTweenFOV on \"" + GetGameObject().Name() +
                                "\": there is no active main camera to animate");
        co_return;
    }
    // Read once, before the first write: the slope and the final angle both rest on it.
    const float startFov = camera->FieldOfView();
    const float deltaFov = 180.0f - startFov;
    const float halfTimeDelta = m_timeDelta * 0.5f;
    while (true) {
        // The camera can go away mid-tween (a scene change); the tween then has nothing to do.
        if (!camera) co_return;
        // This form also ends the tween for a NaN time, and for a zero m_timeDelta before anything
        // is divided by its half.
        if (!(time < m_timeDelta)) {
            camera->SetFieldOfView(startFov);
            co_return;
        }
        // From 60 degrees with m_timeDelta 1, time 0.25 gives 60 + 120 * 0.5 = 120, and time 0.75
        // gives 180 - 0.25 * 120 / 0.5 = 120.
        float fov = time > halfTimeDelta
                        ? 180.0f - (time - halfTimeDelta) * deltaFov / halfTimeDelta
                        : startFov + deltaFov * (time / halfTimeDelta);
        Corvel::XLog::Debug("fov : {0}", fov);
        camera->SetFieldOfView(fov);
        time += engine::Time::Current().DeltaTime();
        co_await engine::NextFrame{};
    }
}

void XCameraTweenFOV::OnDestroy() {
    m_events.RemoveAll();
}
