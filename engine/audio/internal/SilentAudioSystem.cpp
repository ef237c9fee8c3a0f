// The audio system of programs built without the sound library: no device, so every
// source plays silent and keeps its state by the frame clock alone (AudioSystemClock.cpp),
// as it does in the game on a machine without a sound card.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/internal/AudioSystem.h"

namespace engine {

AudioSystem::AudioSystem(World& world) : m_world(world) {}

AudioSystem::~AudioSystem() = default;

std::string AudioSystem::OutputName() const {
    return {};
}

void AudioSystem::Remove(AudioSource& source) {
    std::erase_if(m_sources,
                  [&source](const Ref<AudioSource>& s) { return s.RawUnchecked() == &source; });
}

unsigned AudioSystem::BufferFor(const std::shared_ptr<AudioClip>&) {
    return 0;
}

void AudioSystem::StartOutput(AudioSource&) {}

void AudioSystem::StopOutput(AudioSource&) {}

void AudioSystem::UpdateOutputSettings(AudioSource&) {}

bool AudioSystem::IsOutputPlaying(const AudioSource&) const {
    return false;
}

}  // namespace engine
