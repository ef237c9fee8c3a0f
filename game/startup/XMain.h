#pragma once
// The entry component of the first scene: sets the frame rate, quiets the log, starts the
// game, and turns the application's pause and focus notifications into analytics
// sessions and the "AppPause"/"AppFocus" events.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XMain : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XMain>& type);

    int32_t FPS = 60;

    void Start() override;

    void OnApplicationFocus(bool hasFocus) override { SetPaused(!hasFocus); }
    void OnApplicationPause(bool pauseStatus) override { SetPaused(pauseStatus); }

private:
    void SetPaused(bool value);

    bool m_paused = false;
};
