/*
 * Turns WAV data into interleaved 16-bit samples. LoadWav reads the whole file and passes its
 * bytes to FromWav, which walks the RIFF chunks, remembers the format chunk and, at the first data
 * chunk, converts each sample through ToInt16 and returns the clip. The constructor checks
 * channels and rate itself, so clips built straight from samples obey the same rules. Unusable
 * data ends in an AudioFormatError, to which LoadWav adds the file's path.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/resources/RegularFile.h"

namespace engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 0x34 0x12 gives 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Needs bits / 8 readable bytes at p. FromWav admits only the format and size pairs handled here,
// so the default case means 32-bit PCM.
int16_t ToInt16(const uint8_t* p, uint16_t format, uint16_t bits) {
    if (format == kFormatFloat) {
        uint32_t raw = U32(p);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        // NaN would pass through clamp, and lround has no defined result for it, so non-finite
        // samples become silence.
        if (!std::isfinite(f)) f = 0.0f;
        // Symmetric scaling: -1.0 gives -32767, and 0.5 gives 16383.5, rounded to 16384.
        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512.
            return static_cast<int16_t>((p[0] - 128) << 8);
        case 16:
            return static_cast<int16_t>(U16(p));
        case 24:
            // Skips the lowest byte and keeps the top 16 bits.
            return static_cast<int16_t>(U16(p + 1));
        default:
            return static_cast<int16_t>(U16(p + 2));  // 32: keep the top 16 bits
    }
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> samples)
    : m_name(std::move(name)),
      m_channels(channels),
      m_frequency(frequency),
      m_samples(std::move(samples)) {
    if (m_channels != 1 && m_channels != 2)
        throw AudioFormatError("a clip has 1 or 2 channels, not " + std::to_string(m_channels));
    if (m_frequency <= 0) throw AudioFormatError("a clip's sample rate must be positive");
    // Drops an incomplete last frame, so 5 stereo samples become 4. The channel check must come
    // first, since 0 channels would divide by zero.
    m_samples.resize(m_samples.size() - m_samples.size() % static_cast<size_t>(m_channels));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw AudioFormatError("not a WAV file (no RIFF/WAVE header)");

    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t frequency = 0;
    bool haveFormat = false;
    size_t at = 12;
    // A tail too short for a chunk header is ignored. The condition also keeps the subtraction for
    // left from wrapping.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        std::string id(reinterpret_cast<const char*>(chunk), 4);
        uint32_t size = U32(chunk + 4);
        size_t left = bytes.size() - at - 8;
        // Every later read from the chunk body relies on this bound.
        if (size > left) {
            throw AudioFormatError("the \"" + id + "\" chunk declares " + std::to_string(size) +
                                   " bytes but only " + std::to_string(left) +
                                   " follow (a cut-off file?)");
        }
        const uint8_t* body = chunk + 8;
        if (id == "fmt ") {
            if (size < 16) throw AudioFormatError("the format chunk is too short");
            format = U16(body);
            channels = U16(body + 2);
            frequency = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            if (format == kFormatExtensible) {
                if (size < 40) throw AudioFormatError("the extensible format chunk is too short");
                format = U16(body + 24);  // the sub-format GUID starts with the plain format code
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw AudioFormatError("the data chunk comes before any format chunk");
            bool pcm =
                format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            bool flt = format == kFormatFloat && bits == 32;
            if (!pcm && !flt) {
                throw AudioFormatError("unsupported encoding (format " + std::to_string(format) +
                                       ", " + std::to_string(bits) +
                                       " bits); use integer PCM or 32-bit float");
            }
            if (channels != 1 && channels != 2)
                throw AudioFormatError(std::to_string(channels) +
                                       " channels; only mono and stereo are played");
            if (frequency == 0) throw AudioFormatError("the sample rate is 0");
            const uint16_t bytesPerSample = bits / 8;
            // The conversion loop steps by bytesPerSample alone, so frames must be packed without
            // padding: 24-bit stereo needs a block of 6.
            if (blockAlign != bytesPerSample * channels)
                throw AudioFormatError("the block size " + std::to_string(blockAlign) +
                                       " does not match the channels and sample size");
            std::vector<int16_t> samples;
            size_t count = size / bytesPerSample;
            samples.reserve(count);
            for (size_t i = 0; i < count; ++i)
                samples.push_back(ToInt16(body + i * bytesPerSample, format, bits));
            // A rate beyond the range of int turns negative in the cast, and the constructor
            // rejects it.
            return std::make_shared<AudioClip>(std::move(name), channels,
                                               static_cast<int>(frequency), std::move(samples));
        }
        // A 5-byte chunk advances by 8 + 5 + 1 = 14. If the final pad byte is absent, the position
        // passes the end and the loop stops.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    throw AudioFormatError(haveFormat ? "no data chunk" : "no format chunk");
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    // A clip of the game is a second or two; ten minutes of CD sound is 100 MB.
    constexpr FileKind kSound{"sound file", 128 << 20};
    std::string bytes;
    try {
        bytes = RegularFile::ReadAll(file, kSound);
    } catch (const RegularFileError& e) {
        // Rethrown as the one error type that callers of this reader have to handle.
        throw AudioFormatError(e.what());
    }
    try {
        return FromWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       file.stem().string());
    } catch (const AudioFormatError& e) {
        throw AudioFormatError("the sound file " + file.string() + " is unusable: " + e.what());
    }
}

}  // namespace engine
