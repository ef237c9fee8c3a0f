#pragma once
// The entry component of the first scene: sets the frame rate, quiets the log (keeping
// open what the program that runs the game asked for), shows the frame-rate readout when
// asked, starts the game, and turns the application's pause and focus notifications into
// analytics sessions and the "AppPause"/"AppFocus" events.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class XMain : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XMain>& type);

    int32_t FPS = 60;
    // The frame-rate readout, saved inactive: shown only with --show-fps.
    engine::Ref<engine::GameObject> m_showFps;

    // What the program asks of the run, handed over after the scene loads and before its
    // first frame: the least severe level that stays open once start-up has closed the log
    // (none: every level closes), and whether the frame-rate readout shows.
    void Configure(std::optional<engine::LogLevel> logFrom, bool showFps);

    void Start() override;
    // Escape (Android's back key) leaves the game.
    void Update() override;

    void OnApplicationFocus(bool hasFocus) override { SetPaused(!hasFocus); }
    void OnApplicationPause(bool pauseStatus) override { SetPaused(pauseStatus); }

    // The entry of a loaded scene: the XMain on its root "Main". Throws std::runtime_error
    // naming `file` when the scene has no roots or no such root, since it would otherwise
    // run a blank screen.
    static XMain& EntryOf(const std::vector<engine::Ref<engine::GameObject>>& roots,
                          const std::string& file);

    // Makes the engine console obey the logger's levels, so that once start-up has closed
    // them the game prints nothing, engine messages included. Call before the scene loads.
    static void InstallLogRouting();

private:
    void SetPaused(bool value);

    bool m_paused = false;
    std::optional<engine::LogLevel> m_logFrom;
    bool m_showFpsAsked = false;
};
