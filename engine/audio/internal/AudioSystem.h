#pragma once
// The audio of one world: advances its sources with frame time and feeds them to the
// sound device.
//
// The device is opened once per process, at the first audio system, and shared by every
// world. Without one (no sound card, or the device cannot be opened) the game runs
// silent and says so once in the log (one line through the Console; the sound libraries'
// own messages are kept off standard error unless ALSOFT_LOGLEVEL is set); sources keep
// their state all the same. Headless runs open no device at all (AudioOutput.h).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class AudioClip;
class AudioSource;
struct AudioDevice;

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    int Order() const override { return 100; }  // after tweens and animations
    void AfterRoutines(float deltaTime) override;

    // Whether sound reaches a device, and its name ("No Output" for the null device).
    bool HasOutput() const { return m_device != nullptr; }
    std::string OutputName() const;
    // Whether the device is still playing this source's sound (it runs on real time, not
    // frame time); false without a device.
    bool IsOutputPlaying(const AudioSource& source) const;

private:
    friend class AudioSource;

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void StartOutput(AudioSource& source);
    void StopOutput(AudioSource& source);
    void UpdateOutputSettings(AudioSource& source);
    unsigned BufferFor(const std::shared_ptr<AudioClip>& clip);

    World& m_world;
    std::shared_ptr<AudioDevice> m_device;
    std::vector<Ref<AudioSource>> m_sources;
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        unsigned id = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> m_buffers;
};

}  // namespace engine
