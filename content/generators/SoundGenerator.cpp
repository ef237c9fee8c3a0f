// Writes the game's sound clips as 16-bit mono WAV files:
//
//   tapfall-soundgen OUTPUT_DIR      -> OUTPUT_DIR/Sound/{Common,Tap,Appear,Success,Fail}.wav
//                                       and OUTPUT_DIR/Sound/Music.wav, the loop under play
//   tapfall-soundgen OUTPUT_DIR --8-bit
//
// The browser build writes them with 8-bit samples: each clip is downloaded before the game
// starts, and 8 bits compress to a third of 16 (18 KB instead of 62 for the five), which a
// phone's speaker plays no worse. A little triangular noise before the rounding keeps the
// quiet tails a faint hiss instead of a buzz.
//
// Every clip is synthesised from fixed numbers (the noise comes from a seeded generator of
// our own), so two runs write the same bytes on any machine. Each clip rises from silence
// and falls back to it, and is scaled to a fixed peak well below full scale.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPeak = 0.7;  // of full scale: loud enough, never clipped
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;

// The same sequence everywhere, unlike the standard library's distributions.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed) {}
    double Next() {  // -1 to 1
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t m_state;
};

Samples Render(double seconds, const std::function<double(double t)>& voice) {
    Samples out(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = voice(double(i) / kRate);
    return out;
}

// Short linear ramps at both ends so no clip starts or stops on a step.
void Fade(Samples& s, double inSeconds, double outSeconds) {
    size_t in = size_t(inSeconds * kRate), out = size_t(outSeconds * kRate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= double(i) / double(in);
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= double(i) / double(out);
}

void Normalise(Samples& s) {
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::abs(v));
    if (peak > 0.0)
        for (double& v : s) v *= kPeak / peak;
}

// A soft click: a low, quickly damped tone with a rounded attack.
Samples Common() {
    auto s = Render(0.12, [](double t) {
        double env = (1.0 - std::exp(-t / 0.002)) * std::exp(-t / 0.018);
        return env * (std::sin(kTwoPi * 660.0 * t) + 0.35 * std::sin(kTwoPi * 1320.0 * t));
    });
    Fade(s, 0.001, 0.02);
    return s;
}

// A short percussive tick: a bright damped tone over a burst of smoothed noise.
Samples Tap() {
    Noise noise(0x7A9u);
    double smoothed = 0.0;
    auto s = Render(0.11, [&](double t) {
        smoothed += 0.45 * (noise.Next() - smoothed);
        double env = (1.0 - std::exp(-t / 0.0008)) * std::exp(-t / 0.009);
        return env * (0.8 * std::sin(kTwoPi * 1800.0 * t) + 0.6 * smoothed);
    });
    Fade(s, 0.0005, 0.02);
    return s;
}

// A rising whoosh: a tone sweeping up an octave and more, with breathy noise, swelling and
// fading.
Samples Appear() {
    constexpr double length = 0.45, from = 280.0, to = 1400.0;
    Noise noise(0xA99Eu);
    double phase = 0.0, smoothed = 0.0;
    auto s = Render(length, [&](double t) {
        double u = t / length;
        double frequency = from * std::pow(to / from, u);
        phase += kTwoPi * frequency / kRate;
        smoothed += 0.12 * (noise.Next() - smoothed);
        double env = std::pow(std::sin(std::numbers::pi * u), 2.0);
        return env * (std::sin(phase) + 0.25 * std::sin(2.0 * phase) + 1.2 * smoothed);
    });
    Fade(s, 0.005, 0.01);
    return s;
}

// A bright two-note chime: a fifth upwards, each note a bell-like tone with an overtone.
Samples Success() {
    auto bell = [](double t, double frequency) {
        if (t < 0.0) return 0.0;
        double env = (1.0 - std::exp(-t / 0.003)) * std::exp(-t / 0.12);
        return env *
               (std::sin(kTwoPi * frequency * t) + 0.3 * std::sin(kTwoPi * 2.0 * frequency * t) +
                0.1 * std::sin(kTwoPi * 3.0 * frequency * t));
    };
    auto s = Render(0.5, [&](double t) { return bell(t, 880.0) + bell(t - 0.14, 1318.5); });
    Fade(s, 0.001, 0.06);
    return s;
}

// A low falling buzz: a few harmonics of a tone sliding down an octave.
Samples Fail() {
    constexpr double length = 0.5, from = 220.0, to = 110.0;
    double phase = 0.0;
    auto s = Render(length, [&](double t) {
        double u = t / length;
        double frequency = from * std::pow(to / from, u);
        phase += kTwoPi * frequency / kRate;
        double buzz = 0.0;
        for (int h = 1; h <= 6; ++h) buzz += std::sin(h * phase) / h;
        double env = (1.0 - std::exp(-t / 0.01)) * (1.0 - u * 0.6);
        return env * buzz;
    });
    Fade(s, 0.0, 0.08);
    return s;
}

// The calm loop under play: four soft chords of two seconds, each a pad of sine tones
// swelling in and out, with a slow plucked arpeggio over them. Every note starts inside the
// loop and has died away within its length, and what rings past the end is laid over the
// start, so the loop joins without a click. A low rate keeps it small: nothing in it is
// high enough to need more.
constexpr int kMusicRate = 11025;
constexpr double kMusicLength = 8.0;
Samples Music() {
    // C major seventh, A minor seventh, F major seventh, G with a sixth (Hz).
    const std::vector<std::vector<double>> chords = {{130.81, 164.81, 196.00, 246.94},
                                                     {110.00, 164.81, 220.00, 261.63},
                                                     {87.31, 174.61, 220.00, 261.63},
                                                     {98.00, 146.83, 196.00, 246.94}};
    constexpr double chordLength = kMusicLength / 4.0;
    auto voice = [&](double t) {
        double v = 0.0;
        for (size_t c = 0; c < chords.size(); ++c) {
            // Each pad swells over its two seconds and the next, overlapping the next pad.
            const double u = (t - double(c) * chordLength) / (2.0 * chordLength);
            if (u > 0.0 && u < 1.0) {
                const double env = std::pow(std::sin(std::numbers::pi * u), 2.0);
                for (double f : chords[c])
                    v += 0.16 * env *
                         (std::sin(kTwoPi * f * t) + 0.2 * std::sin(kTwoPi * 2.0 * f * t));
            }
            // Plucks on the chord's tones an octave up, one every half second.
            for (int k = 0; k < 4; ++k) {
                const double start = double(c) * chordLength + 0.5 * k;
                const double p = t - start;
                if (p <= 0.0 || p > 3.0) continue;
                const double f = 2.0 * chords[c][size_t(k)];
                const double env = (1.0 - std::exp(-p / 0.01)) * std::exp(-p / 0.45);
                v += 0.3 * env * (std::sin(kTwoPi * f * p) + 0.15 * std::sin(kTwoPi * 3.0 * f * p));
            }
        }
        return v;
    };
    Samples out(static_cast<size_t>(std::lround(kMusicLength * kMusicRate)));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kMusicRate;
        out[i] = voice(t) + voice(t + kMusicLength);  // the tail of the loop over its start
    }
    return out;
}

void Put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const std::filesystem::path& file, Samples samples, int bits, int rate = kRate) {
    Normalise(samples);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const int bytes = bits / 8;
    const uint32_t dataBytes = uint32_t(samples.size() * bytes);
    out.write("RIFF", 4), Put(out, 36 + dataBytes + (dataBytes & 1), 4), out.write("WAVE", 4);
    out.write("fmt ", 4), Put(out, 16, 4), Put(out, 1, 2), Put(out, 1, 2);
    Put(out, uint32_t(rate), 4), Put(out, uint32_t(rate * bytes), 4), Put(out, bytes, 2),
        Put(out, bits, 2);
    out.write("data", 4), Put(out, dataBytes, 4);
    if (bits == 16) {
        for (double v : samples) Put(out, uint16_t(int16_t(std::lround(v * 32767.0))), 2);
    } else {
        // 8-bit WAV samples are unsigned, silence at 128.
        Noise dither(0x5EED);
        for (double v : samples) {
            const double level = v * 127.0 + (dither.Next() + dither.Next()) * 0.5;
            Put(out, uint32_t(std::clamp(std::lround(level) + 128, 0L, 255L)), 1);
        }
        if (dataBytes & 1) out.put(0);  // chunks are padded to even sizes
    }
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    const bool eightBit = argc == 3 && std::string(argv[2]) == "--8-bit";
    if (argc != 2 && !eightBit) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [--8-bit] (the clips go to OUTPUT_DIR/Sound/)\n",
                     argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Sound";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::pair<const char*, Samples (*)()> clips[] = {
        {"Common", Common}, {"Tap", Tap}, {"Appear", Appear}, {"Success", Success}, {"Fail", Fail}};
    for (auto& [name, make] : clips) {
        std::filesystem::path file = folder / (std::string(name) + ".wav");
        if (!WriteWav(file, make(), eightBit ? 8 : 16)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    const std::filesystem::path music = folder / "Music.wav";
    if (!WriteWav(music, Music(), eightBit ? 8 : 16, kMusicRate)) {
        std::fprintf(stderr, "cannot write %s\n", music.string().c_str());
        return 1;
    }
    return 0;
}
