#pragma once
// A component that plays one clip: play from the start, stop, loop, volume.
//
// The playback position is kept by the engine and advances with frame time (from the
// frame after Play on), so it reads the same with a sound card, without one, and under a
// test's manual clock; the sound card, when there is one, plays the same clip alongside.
// A clip that is not looped stops by itself at its end: IsPlaying turns false and the
// position goes back to 0. Disabling, deactivating or destroying the source stops it.

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;
template <class T>
class TypeBuilder;

class AudioSource : public Component {
public:
    static void Reflect(TypeBuilder<AudioSource>& type);

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    // Changing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop);
    // 0 (silent) to 1 (as recorded).
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    bool PlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    // From the start, also when already playing. Needs a clip and an active, enabled source.
    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // Seconds into the clip.
    float Time() const { return static_cast<float>(m_time); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;

    std::shared_ptr<AudioClip> m_clip;
    bool m_loop = false;
    float m_volume = 1.0f;
    bool m_playOnAwake = false;

    bool m_playing = false;
    double m_time = 0.0;
    uint64_t m_playedInFrame = 0;
    unsigned m_outputSource = 0;      // the device's source, 0 without one
    AudioSystem* m_system = nullptr;  // the world's, which outlives its components
};

}  // namespace engine
