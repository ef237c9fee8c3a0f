/*
 * Plays clips through OpenAL on one device and context shared by the process's audio systems. The
 * constructor acquires that device; when it gets null, the system makes no OpenAL calls.
 * StartOutput takes the clip's buffer from BufferFor, creates the component's OpenAL source on
 * first use and plays it. UpdateOutputSettings carries loop and volume over, StopOutput detaches
 * the buffer, and Remove deletes the source. Buffers are cached per system, keyed by clip address.
 */
#include "engine/audio/internal/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
// Not every OpenAL has the extension header (the browser's has none); the one name used
// from it is the enumeration extension's, fixed by that extension.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#ifndef ALC_ALL_DEVICES_SPECIFIER
#define ALC_ALL_DEVICES_SPECIFIER 0x1013
#endif
#ifndef ALC_MAX_AUXILIARY_SENDS
#define ALC_MAX_AUXILIARY_SENDS 0x20003
#endif

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

#if defined(TAPFALL_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/QuietSoundLibraries.h"
#include "engine/core/Console.h"

namespace engine {

// The process's one device and context, closed when the last world's audio is gone.
struct AudioDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name;

    // The order matters: OpenAL does not destroy a current context, nor close a device that still
    // has one. Also runs for a half-opened device when AcquireDevice gives up.
    ~AudioDevice() {
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

namespace {

// Guards s_device and s_reported, and is held through the whole open, so two worlds starting
// together cannot open two devices.
std::mutex s_deviceMutex;
std::weak_ptr<AudioDevice> s_device;
bool s_reported = false;

void ReportOnce(const std::string& message) {
    if (!std::exchange(s_reported, true)) Console::Info(message);
}

#if defined(TAPFALL_HAVE_ALSA)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// Returns the shared device, opening it if no system holds one, or null when sound is disallowed
// or the open fails.
std::shared_ptr<AudioDevice> AcquireDevice() {
    std::lock_guard lock(s_deviceMutex);
    if (auto device = s_device.lock()) return device;
    if (!SoundDeviceAllowed()) return nullptr;
    static bool s_firstOpen = true;
    std::optional<QuietSoundLibraries> quiet;
    // Comes after the permission check, so a disallowed call does not use up the one quiet open.
    if (std::exchange(s_firstOpen, false)) quiet.emplace();
    auto device = std::make_shared<AudioDevice>();
    device->device = alcOpenDevice(nullptr);
    quiet.reset();
    if (!device->device) {
        ReportOnce("no sound device could be opened; the game runs silent");
        return nullptr;
    }
    // The game uses no effect slots, so no source sends to one: without sends every voice of
    // the context's fixed pool is smaller (three quarters of a megabyte in all), and the
    // mix is the same sample for sample. A library that knows no such attribute gets none.
#if !defined(__EMSCRIPTEN__)
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    // The list is a key, its value 0, then the terminating 0. If this context is refused, the next
    // line retries with defaults.
    device->context = alcCreateContext(device->device, attributes);
#endif
    if (!device->context) device->context = alcCreateContext(device->device, nullptr);
    if (!device->context || !alcMakeContextCurrent(device->context)) {
        ReportOnce("the sound device refused a playback context; the game runs silent");
        return nullptr;
    }
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(device->device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name) name = alcGetString(device->device, ALC_DEVICE_SPECIFIER);
    device->name = name ? name : "";
    if (device->name == "No Output")
        ReportOnce("sound goes to the \"No Output\" device; the game runs silent");
    // Only a weak reference, so the last system to go closes the device. Failures return before
    // this, so the next system tries to open again.
    s_device = device;
    return device;
}

}  // namespace

QuietSoundLibraries::QuietSoundLibraries() {
    // An enclosing scope's setting is found here too, so an inner scope leaves m_set false and its
    // destructor removes nothing.
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
#if defined(TAPFALL_HAVE_ALSA)
    snd_lib_error_set_handler(IgnoreAlsaMessage);
#endif
    m_set = setenv("ALSOFT_LOGLEVEL", "0", 0) == 0;
}

QuietSoundLibraries::~QuietSoundLibraries() {
    if (m_set) unsetenv("ALSOFT_LOGLEVEL");
}

AudioSystem::AudioSystem(World& world) : m_world(world), m_device(AcquireDevice()) {}

// Stopping detaches the buffers first, because OpenAL refuses to delete one still attached to a
// source. m_device is released after this body, so the context still exists here.
AudioSystem::~AudioSystem() {
    if (!m_device) return;
    for (auto& source : m_sources)
        if (AudioSource* s = source.RawUnchecked(); s && s->m_outputSource) StopOutput(*s);
    for (auto& [clip, buffer] : m_buffers) alDeleteBuffers(1, &buffer.id);
}

std::string AudioSystem::OutputName() const {
    return m_device ? m_device->name : std::string();
}

void AudioSystem::Remove(AudioSource& source) {
    if (m_device && source.m_outputSource) {
        alSourceStop(source.m_outputSource);
        alDeleteSources(1, &source.m_outputSource);
        source.m_outputSource = 0;
    }
    std::erase_if(m_sources,
                  [&source](const Ref<AudioSource>& s) { return s.RawUnchecked() == &source; });
}

// Returns 0 for a clip the device refused. That 0 is cached as well, so the error is logged once
// while the clip lives.
unsigned AudioSystem::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = m_buffers.find(clip.get());
    if (it != m_buffers.end() && !it->second.clip.expired()) return it->second.id;
    if (it != m_buffers.end()) {  // a freed clip's address came back with a new clip
        alDeleteBuffers(1, &it->second.id);
        m_buffers.erase(it);
    }
    // Clears any older error, so the check below reports only on this upload.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    const auto& samples = clip->Samples();
    // The size is in bytes: one second of 44100 Hz stereo is 88200 samples, so 176400 bytes.
    alBufferData(id, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip->Frequency());
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
        Console::Error("the sound device refused the clip \"" + clip->Name() + "\" (OpenAL error " +
                       std::to_string(error) + "); it plays silent");
        alDeleteBuffers(1, &id);
        id = 0;
    }
    m_buffers[clip.get()] = Buffer{clip, id};
    return id;
}

void AudioSystem::StartOutput(AudioSource& source) {
    if (!m_device) return;
    ALuint buffer = BufferFor(source.m_clip);
    if (!buffer) return;
    if (!source.m_outputSource) alGenSources(1, &source.m_outputSource);
    // A playing source does not accept another buffer, so it is stopped before the switch. Loop
    // and volume are set before playback begins.
    alSourceStop(source.m_outputSource);
    alSourcei(source.m_outputSource, AL_BUFFER, static_cast<ALint>(buffer));
    UpdateOutputSettings(source);
    alSourceRewind(source.m_outputSource);
    alSourcePlay(source.m_outputSource);
}

void AudioSystem::StopOutput(AudioSource& source) {
    if (!m_device || !source.m_outputSource) return;
    alSourceStop(source.m_outputSource);
    alSourcei(source.m_outputSource, AL_BUFFER, 0);
}

void AudioSystem::UpdateOutputSettings(AudioSource& source) {
    if (!m_device || !source.m_outputSource) return;
    alSourcei(source.m_outputSource, AL_LOOPING, source.m_loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.m_outputSource, AL_GAIN, source.m_volume);
}

bool AudioSystem::IsOutputPlaying(const AudioSource& source) const {
    if (!m_device || !source.m_outputSource) return false;
    // Stays at this value if the query fails, which then reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(source.m_outputSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace engine
