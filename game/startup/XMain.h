#pragma once
// The entry component of the first scene: sets the frame rate, quiets the log (keeping
// open what the player asked for with --log), shows the frame-rate readout when asked,
// starts the game, and turns the application's pause and focus notifications into
// analytics sessions and the "AppPause"/"AppFocus" events.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class XMain : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XMain>& type);

    int32_t FPS = 60;
    // The frame-rate readout, saved inactive: shown only with --show-fps.
    engine::Ref<engine::GameObject> m_showFps;

    void Start() override;
    // Escape (Android's back key) leaves the game.
    void Update() override;

    void OnApplicationFocus(bool hasFocus) override { SetPaused(!hasFocus); }
    void OnApplicationPause(bool pauseStatus) override { SetPaused(pauseStatus); }

    // Makes the engine console obey the logger's levels, so that once start-up has closed
    // them the game prints nothing, engine messages included. Call before the scene loads.
    static void InstallLogRouting();

private:
    void SetPaused(bool value);

    bool m_paused = false;
};
