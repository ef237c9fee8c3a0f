// The sources' own clock: the same with a sound device and without one
// (SilentAudioSystem.cpp).
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/internal/AudioSystem.h"

namespace engine {

namespace {
// Frame steps are floats; a clip's end is reached within this much.
constexpr double kEndEpsilon = 1e-4;
}  // namespace

void AudioSystem::Add(AudioSource& source) {
    m_sources.emplace_back(&source);
}

void AudioSystem::AfterRoutines(float deltaTime) {
    const uint64_t frame = m_world.GetTime().FrameCount();
    for (auto& ref : m_sources) {
        AudioSource* source = ref.Get();
        if (!source || !source->m_playing || source->m_playedInFrame == frame) continue;
        double length = source->m_clip ? source->m_clip->Length() : 0.0;
        source->m_time += deltaTime;
        if (source->m_time + kEndEpsilon < length) continue;
        if (source->m_loop && length > 0.0) {
            source->m_time = std::fmod(source->m_time, length);
            if (source->m_time + kEndEpsilon >= length) source->m_time = 0.0;
        } else {
            // The device stops by itself at the end; this only settles the state.
            source->m_playing = false;
            source->m_time = 0.0;
        }
    }
}

}  // namespace engine
