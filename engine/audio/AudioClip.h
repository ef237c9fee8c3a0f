#pragma once
// A sound in memory: 16-bit PCM frames, mono or stereo, with its name ("Tap") and length.
// Clips are resources: shared, immutable, and free of any audio-device state, so they
// can be decoded on a loader thread and played by any world.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Thrown for data that is not a WAV file this reader supports; the message says why.
class AudioFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    // samples: interleaved frames (left, right for stereo).
    AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples);

    // Reads a RIFF/WAVE file: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, mono or
    // stereo. The clip is named after the file without its extension. Throws
    // AudioFormatError naming the file and what is wrong with it.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    // The same from bytes in memory; the message says what is wrong, without a file name.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name);

    const std::string& Name() const { return m_name; }
    int Channels() const { return m_channels; }
    int Frequency() const { return m_frequency; }
    size_t FrameCount() const { return m_samples.size() / static_cast<size_t>(m_channels); }
    // Seconds.
    float Length() const {
        return static_cast<float>(FrameCount()) / static_cast<float>(m_frequency);
    }
    const std::vector<int16_t>& Samples() const { return m_samples; }

private:
    std::string m_name;
    int m_channels;
    int m_frequency;
    std::vector<int16_t> m_samples;
};

}  // namespace engine
