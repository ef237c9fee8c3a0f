/*
 * Builds WAV images byte by byte and feeds them to the clip loader, then drives an audio source
 * through whole world frames and checks what it reports. The decoding half goes from a WavSpec
 * through MakeWav to AudioClip::FromWav, and through a real file for LoadWav. The playback half
 * uses silent clips, because only position, state and warnings matter there, not sound. Time
 * advances only through World::Step, so the results depend on the step lengths passed in and not
 * on the clock.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/internal/AudioSystem.h"
#include "engine/core/Console.h"
#include "engine/core/World.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A RIFF/WAVE image: one format chunk (optionally the extensible form), optional extra
// chunks before it, and the data.
struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::vector<uint8_t> data{};
    bool extensible = false;
    // A value other than -1 goes into the header as it is, so a test can contradict the channels
    // and bits.
    int blockAlign = -1;  // -1: the consistent value
    std::vector<std::pair<std::string, std::vector<uint8_t>>> before{};
    bool dataFirst = false;
};

// Low byte first, as RIFF stores numbers. Bits above the sixteenth are dropped, so Put32 can be
// built from two calls.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff), Put16(out, v >> 16);
}
// The declared size is separate from the body so that a header can promise more bytes than follow.
// An odd body gets one padding byte, which the declared size does not count.
void Chunk(std::vector<uint8_t>& out, const std::string& id, const std::vector<uint8_t>& body,
           uint32_t declared) {
    out.insert(out.end(), id.begin(), id.end());
    Put32(out, declared);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

// UINT32_MAX as declaredData means the true size of the data; any other value is written as the
// data chunk's size while the data itself stays as given.
std::vector<uint8_t> MakeWav(const WavSpec& s, uint32_t declaredData = UINT32_MAX) {
    std::vector<uint8_t> fmt;
    // Bytes per frame: 2 channels of 16 bits give 4. The division is whole, so mono 12-bit gives
    // 1.
    uint16_t align = s.blockAlign >= 0 ? uint16_t(s.blockAlign) : uint16_t(s.channels * s.bits / 8);
    Put16(fmt, s.extensible ? 0xFFFE : s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    if (s.extensible) {
        // The extension is 22 bytes long: valid bits (2), speaker mask (4) and a 16-byte subformat
        // whose first two bytes hold the real format code. The main format field holds only the
        // 0xFFFE marker, so a decoder has to look here.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, 0);
        Put16(fmt, s.format);
        for (int i = 0; i < 14; ++i) fmt.push_back(0);
    }
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (auto& [id, bytes] : s.before) Chunk(body, id, bytes, uint32_t(bytes.size()));
    uint32_t dataSize = declaredData == UINT32_MAX ? uint32_t(s.data.size()) : declaredData;
    if (s.dataFirst) Chunk(body, "data", s.data, dataSize);
    Chunk(body, "fmt ", fmt, uint32_t(fmt.size()));
    if (!s.dataFirst) Chunk(body, "data", s.data, dataSize);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it, including the WAVE tag but not these first eight
    // bytes.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Bytes16(std::initializer_list<int16_t> samples) {
    std::vector<uint8_t> out;
    for (int16_t v : samples) Put16(out, uint16_t(v));
    return out;
}

std::vector<uint8_t> BytesFloat(std::initializer_list<float> samples) {
    std::vector<uint8_t> out;
    for (float f : samples) {
        uint32_t raw;
        // Copies the bit pattern; a cast to uint32_t would convert the number instead.
        std::memcpy(&raw, &f, 4);
        Put32(out, raw);
    }
    return out;
}

TEST(AudioClipWav, DecodesEverySupportedEncodingTo16Bit) {
    struct Case {
        const char* name;
        WavSpec spec;
        std::vector<int16_t> expected;
    };
    // 8-bit samples are unsigned around 128, so 255 becomes (255 - 128) * 256 = 32512. Wider
    // integers keep their top 16 bits without rounding: bytes ff ff 80 are 0x80ffff, giving
    // 0x80ff, or -32513. Floats scale by 32767 and round, so 0.5 gives 16384; 2.0 is clamped and
    // NAN becomes 0. The three-byte LIST chunk checks that the padding byte is skipped on the way
    // to the format chunk.
    const Case cases[] = {
        {"pcm16 mono", {.data = Bytes16({0, 1000, -32768, 32767})}, {0, 1000, -32768, 32767}},
        {"pcm8", {.bits = 8, .data = {0, 128, 255}}, {-32768, 0, 32512}},
        {"pcm24", {.bits = 24, .data = {0x00, 0x34, 0x12, 0xff, 0xff, 0x80}}, {0x1234, -32513}},
        {"pcm32", {.bits = 32, .data = {0, 0, 0x34, 0x12}}, {0x1234}},
        {"float",
         {.format = 3, .bits = 32, .data = BytesFloat({0.5f, -1.0f, 2.0f, NAN})},
         {16384, -32767, 32767, 0}},
        {"extensible stereo",
         {.channels = 2, .data = Bytes16({1, -1, 2, -2}), .extensible = true},
         {1, -1, 2, -2}},
        {"odd chunk before the format",
         {.data = Bytes16({7}), .before = {{"LIST", {1, 2, 3}}}},
         {7}},
        {"half a stereo frame at the end is dropped",
         {.channels = 2, .data = Bytes16({1, 2, 3})},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::FromWav(MakeWav(c.spec), "x");
        EXPECT_EQ(clip->Samples(), c.expected);
        EXPECT_EQ(clip->Channels(), c.spec.channels);
        EXPECT_EQ(clip->Frequency(), int(c.spec.rate));
    }
}

TEST(AudioClipWav, LengthAndNameComeFromTheFile) {
    tapfall_test::TempFolder temp("audio");
    const fs::path file = temp / "Tap.wav";
    WavSpec spec{.channels = 2, .rate = 8000};
    // 4000 frames of 2 channels at 2 bytes each make 16000 bytes, and 4000 / 8000 is the half
    // second expected below.
    spec.data.assign(4000 * 2 * 2, 0);  // 4000 stereo frames
    auto bytes = MakeWav(spec);
    // The stream is a temporary, so the file is flushed and closed before LoadWav opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto clip = AudioClip::LoadWav(file);
    EXPECT_EQ(clip->Name(), file.stem().string());
    EXPECT_EQ(clip->FrameCount(), 4000u);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
}

TEST(AudioClipWav, BadDataIsRefusedWithTheReason) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Two 16-bit samples are 4 bytes, while the header declares 400.
    auto truncated = MakeWav({.data = Bytes16({1, 2})}, 400);
    // Each image is meant to fail for one reason, and the text must name that reason. The
    // three-channel case holds a complete frame, and the block size case declares 4 where mono
    // 16-bit needs 2.
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "no RIFF/WAVE header"},
        {std::vector<uint8_t>(64, 'x'), "no RIFF/WAVE header"},
        {truncated, "declares 400 bytes but only 4 follow"},
        {MakeWav({.data = Bytes16({1}), .dataFirst = true}), "before any format chunk"},
        {MakeWav({.channels = 3, .data = Bytes16({1, 2, 3})}), "3 channels"},
        {MakeWav({.bits = 12, .data = Bytes16({1})}), "unsupported encoding"},
        {MakeWav({.format = 2, .bits = 4, .data = {1, 2}}), "unsupported encoding (format 2"},
        {MakeWav({.format = 3, .bits = 64, .data = std::vector<uint8_t>(8)}),
         "unsupported encoding"},
        {MakeWav({.data = Bytes16({1}), .blockAlign = 4}), "block size"},
        {MakeWav({.rate = 0, .data = Bytes16({1})}), "sample rate is 0"},
    };
    for (const Case& c : cases) {
        try {
            AudioClip::FromWav(c.bytes, "x");
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted; expected: " << c.reason;
        } catch (const AudioFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(AudioClipWav, FileErrorsNameTheFile) {
    tapfall_test::TempFolder temp("audio");
    const fs::path missing = temp / "no-such-clip.wav";
    EXPECT_THROW(
        {
            try {
                AudioClip::LoadWav(missing);
            } catch (const AudioFormatError& e) {
                EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos)
                    << e.what();
                // Thrown again so that EXPECT_THROW sees it; the inner catch is there only to read
                // the message.
                throw;
            }
        },
        AudioFormatError);
    // This file can be opened but not decoded, so the message must carry both the path and the
    // decoder's reason.
    const fs::path bad = temp.Write("bad.wav", "not a sound");
    try {
        AudioClip::LoadWav(bad);
        ADD_FAILURE() << "accepted a text file";
    } catch (const AudioFormatError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find(bad.string()), std::string::npos) << m;
        EXPECT_NE(m.find("no RIFF/WAVE header"), std::string::npos) << m;
    }
}

// At 1000 samples a second one sample lasts a millisecond, so a 1-second clip has 1000 frames and
// lengths are easy to compare with step times.
std::shared_ptr<AudioClip> Silence(float seconds, std::string name = "Success") {
    return std::make_shared<AudioClip>(std::move(name), 1, 1000,
                                       std::vector<int16_t>(size_t(seconds * 1000)));
}

// Starts its neighbour source from inside a frame, once. Without done it would start the clip
// again each time it ended.
struct PlaysOnUpdate : Component {
    void Update() override {
        if (auto* s = GetComponent<AudioSource>(); s && !s->IsPlaying() && !done)
            s->Play(), done = true;
    }
    bool done = false;
};

// The sink is declared last, so it is destroyed first and cannot write into warnings after that
// vector is gone. It keeps warnings only; messages of other levels are ignored here.
class AudioSourceTest : public ::testing::Test {
protected:
    World world;
    GameObject& object = world.CreateObject("sound");
    AudioSource& source = object.AddComponent<AudioSource>();
    std::vector<std::string> warnings;
    ScopedConsoleSink sink{[this](LogLevel level, const std::string& m, const Object*) {
        if (level == LogLevel::Warning) warnings.push_back(m);
    }};
};

TEST_F(AudioSourceTest, PositionFollowsFrameTimeAndPlaybackEndsWithTheClip) {
    source.SetClip(Silence(1.0f));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
    world.Step(0.4f);
    EXPECT_NEAR(source.Time(), 0.4f, 1e-5f);
    world.Step(0.2f);
    EXPECT_NEAR(source.Time(), 0.6f, 1e-5f);
    EXPECT_TRUE(source.IsPlaying());
    // 0.4 + 0.2 + 0.4 uses up the one-second clip, and a finished source reports time 0 rather
    // than its length.
    world.Step(0.4f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
}

// Fifty steps of 0.02 make one second, but 0.02 has no exact float form and the running sum can
// miss 1.0 slightly. The clip must still end on step 50, neither on step 49 nor on step 51.
TEST_F(AudioSourceTest, EndsOnTheFrameItsLengthIsUsedUpDespiteFloatSteps) {
    source.SetClip(Silence(1.0f));
    source.Play();
    for (int i = 0; i < 49; ++i) world.Step(0.02f);
    EXPECT_TRUE(source.IsPlaying());
    world.Step(0.02f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopWrapsAndPlayRestartsFromTheBeginning) {
    source.SetClip(Silence(1.0f));
    source.SetLoop(true);
    source.Play();
    world.Step(0.75f);
    world.Step(0.75f);
    EXPECT_TRUE(source.IsPlaying());
    // 0.75 + 0.75 = 1.5, which wraps to 0.5 in a one-second clip; the remainder is kept, not reset
    // to 0.
    EXPECT_NEAR(source.Time(), 0.5f, 1e-5f);
    source.Play();
    EXPECT_EQ(source.Time(), 0.0f);
    world.Step(0.25f);
    EXPECT_NEAR(source.Time(), 0.25f, 1e-5f);
}

// The 0.5 seconds of the frame in which Play is called are not added, so the time is still 0 after
// the first step.
TEST_F(AudioSourceTest, PlayInsideAFrameCountsFromTheNextOne) {
    source.SetClip(Silence(1.0f));
    object.AddComponent<PlaysOnUpdate>();
    world.Step(0.5f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
    world.Step(0.5f);
    EXPECT_NEAR(source.Time(), 0.5f, 1e-5f);
}

TEST_F(AudioSourceTest, StopClipChangeAndDeactivationEndPlayback) {
    source.SetClip(Silence(2.0f));
    source.Play();
    world.Step(0.5f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0f);
    world.Step(0.5f);
    EXPECT_EQ(source.Time(), 0.0f);

    source.Play();
    world.Step(0.5f);
    // The new clip is as long as the old one, so it is the change of clip itself that ends
    // playback.
    source.SetClip(Silence(2.0f, "Fail"));
    EXPECT_FALSE(source.IsPlaying());

    source.Play();
    object.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    object.SetActive(true);
    EXPECT_FALSE(source.IsPlaying()) << "a stopped source stays stopped when it comes back";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioSourceTest, PlayWithoutClipOrWhileInactiveIsRefusedWithAWarning) {
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.SetClip(Silence(1.0f, "Tap"));
    object.SetActive(false);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    // Checked with ASSERT because the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no clip"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("\"Tap\""), std::string::npos) << warnings[1];
}

TEST_F(AudioSourceTest, DestroyedSourceLeavesTheSystem) {
    source.SetClip(Silence(1.0f));
    source.Play();
    Destroy(object);
    // The step completes the destruction. From here on the test uses only the new source, whose
    // time must advance as if the old one had never played.
    world.Step(0.1f);
    GameObject& other = world.CreateObject("other");
    AudioSource& next = other.AddComponent<AudioSource>();
    next.SetClip(Silence(1.0f));
    next.Play();
    world.Step(0.3f);
    EXPECT_NEAR(next.Time(), 0.3f, 1e-5f);
}

}  // namespace
