#pragma once
// Animates the main camera's field of view on request: "CloseAndOpenCamera" widens it
// linearly to 180 degrees over half of m_timeDelta and narrows it back over the other
// half; "OpenCamera" shows 180 degrees at once and narrows back over half of m_timeDelta.
// Either ends exactly at the angle the camera had when the tween began. A new request
// stops the running tween where it is and starts from there.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"

class XCameraTweenFOV : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XCameraTweenFOV>& type);

    // Seconds: the length of a whole close-and-open pulse.
    float m_timeDelta = 1.0f;

    void OnCloseAndOpenCamera(const Corvel::XEventParams& args);
    void OnOpenCamera(const Corvel::XEventParams& args);

    void Start() override;
    // Takes its bus handlers out of the controller.
    void OnDestroy() override;

private:
    Corvel::XEventSubscriptions m_events;
    engine::Routine CrontabCloseAndOpen();
    engine::Routine CrontabOpen();
    engine::Routine CrontabTween(float time);
};
