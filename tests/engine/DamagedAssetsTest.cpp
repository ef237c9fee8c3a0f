/*
 * Puts damaged fonts and sounds into a temporary search root and uses each one twice, the way a
 * game would. A sound goes through Resources, an AudioSource and one frame; a font goes through
 * text layout and rasterizing. In both cases the use must succeed with a substitute while the
 * console receives exactly one error for that asset.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/FontPath.h"
#include "engine/resources/Resources.h"
#include "engine/ui/FontRasterizer.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which the size check on the system font then
// catches.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A canonical 16-bit PCM file of `channels` channels and one frame of silence.
std::string Wav(uint16_t channels) {
    // Writes the lowest byte first. It returns a std::string, so the zero bytes inside numbers
    // survive the concatenation below.
    auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    // One frame of 2-byte samples: six channels give 12 bytes. The RIFF size is then 36 + 12 = 48,
    // where 36 covers the WAVE tag, the whole format chunk and the data chunk's header.
    const uint32_t data = 2u * channels;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) +
           le(44100, 4) + le(44100 * data, 4) + le(data, 2) + le(16, 2) + "data" + le(data, 4) +
           std::string(data, '\0');
}

// A damaged font or sound costs that font or sound: the text is drawn in another font and
// the sound is silence under its own name, each with one error naming the file and why.
TEST(DamagedAssetsTest, AFontOrSoundThatCannotBeUsedCostsOnlyItselfWithOneError) {
    tapfall_test::TempFolder root("damaged");
    fs::create_directories(root / "fonts");
    fs::create_directories(root / "Sound");
    Resources::AddSearchRoot(root.Path());
    const std::string font = FileText(SystemFontPath());
    ASSERT_GT(font.size(), 10'000u) << "the system font is needed to cut damaged copies of it";
    struct Case {
        const char* name;  // the font's or the clip's
        const char* file;  // below the root; nullptr: no file at all
        std::string bytes;
        const char* says;  // in the one error, beside the file's name
    };
    // The truncated font starts with the real font's bytes, so its beginning looks right and only
    // the rest is absent. Absent has no file, so its error can name only the font.
    const Case cases[] = {
        {"Truncated", "fonts/Truncated.ttf", font.substr(0, 1000), "is not a font"},
        {"Empty", "fonts/Empty.ttf", "", "is not a font"},
        {"Picture", "fonts/Picture.otf", "\x89PNG\r\n\x1a\n not a font at all", "is not a font"},
        {"Absent", nullptr, "", "is not among the game's fonts"},
        {"Six", "Sound/Six.wav", Wav(6), "6 channels; only mono and stereo are played"},
        {"Nothing", "Sound/Nothing.wav", "", "no RIFF/WAVE header"},
        {"Words", "Sound/Words.wav", "these are words, not samples", "no RIFF/WAVE header"},
    };
    World world;
    const World::ThreadScope current(world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // anything loads them.
        if (c.file) std::ofstream(root / c.file, std::ios::binary) << c.bytes;
        std::vector<std::string> errors;
        // A new sink and list for each case, so one asset's error cannot be counted for the next.
        ScopedConsoleSink sink([&](LogLevel level, const std::string& text, const Object*) {
            if (level == LogLevel::Error) errors.push_back(text);
        });
        const bool sound = c.file && std::string(c.file).starts_with("Sound/");
        // The second round must work like the first and add no second error.
        for (int i = 0; i < 2; ++i) {
            if (sound) {
                auto clip = Resources::Load<AudioClip>(std::string("Sound/") + c.name);
                ASSERT_NE(clip, nullptr);
                EXPECT_EQ(clip->Name(), c.name);
                GameObject& object = world.CreateObject(c.name);
                auto& source = object.AddComponent<AudioSource>();
                source.SetClip(clip);
                // The substitute has to be a clip that can be set, played and stepped, not merely
                // a non-null pointer.
                source.Play();
                world.Step(0.02f);
                Destroy(object);
            } else {
                TextLayoutRequest request;
                request.utf8 = "Play";
                request.font = c.name;
                request.pixelSize = 30;
                const TextLayout layout = LayOutText(request);
                ASSERT_EQ(layout.lines.size(), 1u) << "drawn in another font";
                // A font file is named even though the requested font could not be used, which
                // shows that another one was found.
                EXPECT_FALSE(layout.fontFile.empty());
                EXPECT_TRUE(RasterizeLayout(layout, LineAlign::Center).has_value());
            }
        }
        // Also guards the indexing of errors[0] below.
        ASSERT_EQ(errors.size(), 1u) << "once, however often it is used";
        EXPECT_NE(errors[0].find(c.file ? (root / c.file).string() : std::string(c.name)),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
    // The search roots and the cache are reached through the class and outlive this test, so both
    // are put back; otherwise later loads could meet this folder or its substitute clips.
    Resources::RemoveSearchRoot(root.Path());
    Resources::ClearCache();
}

}  // namespace
