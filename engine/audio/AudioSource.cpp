/*
 * Holds a source's play state and passes changes on to the world's AudioSystem, which drives the
 * device and advances the position. Awake must run before Play can work, because it fetches that
 * system and registers the source. Before Awake and after OnDestroy m_system is null, so the
 * setters only store their values.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/internal/AudioSystem.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

ENGINE_REGISTER_COMPONENT(engine::AudioSource);

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
    type.Field("m_clip", &AudioSource::m_clip)
        .Field("m_loop", &AudioSource::m_loop)
        .Field("m_volume", &AudioSource::m_volume)
        .Field("m_playOnAwake", &AudioSource::m_playOnAwake);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves its playback undisturbed.
    if (clip == m_clip) return;
    Stop();
    m_clip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    if (m_system) m_system->UpdateOutputSettings(*this);
}

void AudioSource::SetVolume(float volume) {
    // NaN would survive clamp, so any non-finite volume becomes silence.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (m_system) m_system->UpdateOutputSettings(*this);
}

void AudioSource::Play() {
    if (!m_clip) {
        Console::Warning("the audio source on \"" + GetGameObject().Name() +
                             "\" has no clip to play; give it one with SetClip",
                         this);
        return;
    }
    if (!IsActiveAndEnabled() || !m_system) {
        Console::Warning("the audio source on \"" + GetGameObject().Name() +
                             "\" is disabled or inactive and cannot play \"" + m_clip->Name() +
                             "\"",
                         this);
        return;
    }
    m_playing = true;
    m_time = 0.0;
    // AudioSystem skips the source while the frame count still equals this, so the starting
    // frame's step is not added to the position.
    m_playedInFrame = GetWorld().GetTime().FrameCount();
    m_system->StartOutput(*this);
}

void AudioSource::Stop() {
    m_playing = false;
    m_time = 0.0;
    if (m_system) m_system->StopOutput(*this);
}

void AudioSource::Awake() {
    m_system = &GetWorld().GetSystem<AudioSystem>();
    m_system->Add(*this);
}

void AudioSource::OnEnable() {
    // Checking the clip here spares an empty source the warning Play would log.
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (m_system) m_system->Remove(*this);
    m_system = nullptr;
}

}  // namespace engine
