#pragma once
// Plays and stops the game's clips by name. It owns the audio sources on its object and
// on its active descendants, each holding one clip; the rest of the game sends
// "PlayEffect" (or "PlayMusic", "StopMusic") with a clip's name and never touches audio.
// The player's sound switch is for the senders to honour, not for this controller.
//
// The clip map is built one frame after start: until then sound events are not heard,
// and sources added or activated later are never found. When two clips share a name the
// first source in hierarchy order keeps it. A request for a clip that is still playing
// and at most half played is dropped; past half way the clip starts again. A clip starts
// at most once a frame. Music asked for while it plays is never started again.

#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"

class XSoundController : public engine::Component {
public:
    void OnPlayMusic(const Corvel::XEventParams& args);
    void OnStopMusic(const Corvel::XEventParams& args);
    void OnPlayEffect(const Corvel::XEventParams& args);

    // The source holding the clip of that name; empty for a name no source holds.
    engine::Ref<engine::AudioSource> GetAudioSource(const std::string& audioName) const;

    void Start() override;
    // Takes its bus handlers out of the controller.
    void OnDestroy() override;

private:
    Corvel::XEventSubscriptions m_events;
    engine::Routine CrontabStart();
    void StartNext();
    void OnPlay(const Corvel::XEventParams& args);
    void OnStop(const Corvel::XEventParams& args);

    std::map<std::string, engine::Ref<engine::AudioSource>> m_audioMap;
    // The frame each clip last started in: a clip starts at most once a frame.
    std::map<std::string, uint64_t> m_startedInFrame;
};
