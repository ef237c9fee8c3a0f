/*
 * Checks that textures, sprites, templates and audio clips load from real files through Resources.
 * The fixture writes a small PNG and a WAV into a temporary folder and makes that folder the
 * resource root, so the tests name files by path without extension, such as "1/3" for 1/3.png. The
 * root is set by a static call and outlives the fixture, which is why the destructor puts the
 * default back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/render/ImageFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/fixtures/TempFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// WAV fields are little-endian and the bytes go out in host order, so this relies on a
// little-endian host.
void PutU32(std::ofstream& out, uint32_t v) {
    out.write(reinterpret_cast<const char*>(&v), 4);
}
void PutU16(std::ofstream& out, uint16_t v) {
    out.write(reinterpret_cast<const char*>(&v), 2);
}

// A mono 16-bit WAV file of `samples` silent samples at 8000 Hz.
void WriteWav(const fs::path& file, uint32_t samples) {
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 4000 samples give 36 + 8000 = 8036.
    PutU32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 1);
    PutU32(out, 8000);
    PutU32(out, 16000);
    PutU16(out, 2);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) PutU16(out, 0);
}

class ResourceLoadersTest : public ::testing::Test {
protected:
    ResourceLoadersTest() {
        fs::create_directories(root / "1");
        fs::create_directories(root / "Sound");
        // 2 x 2 pixels at 4 bytes each take the 16 bytes given.
        Texture image("star", 2, 2, std::vector<uint8_t>(16, 255));
        SavePng((root / "1" / "3.png").string(), image);
        WriteWav(root / "Sound" / "Tap.wav", 4000);
        Resources::SetRoot(root);
    }
    ~ResourceLoadersTest() override { Resources::SetRoot(Resources::DefaultRoot()); }
    // Must stay declared before root, which is initialised from it.
    tapfall_test::TempFolder temp{"loaders"};
    const fs::path root = temp.Path();
};

TEST_F(ResourceLoadersTest, ImagesLoadAsTexturesAndSpritesSharingOneTexture) {
    auto texture = Resources::Load<Texture>("1/3");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    auto sprite = Resources::Load<Sprite>("1/3");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->Size(), glm::vec2(2, 2));
}

TEST_F(ResourceLoadersTest, TemplatesNameTexturesByResourcePath) {
    World world;
    auto tmpl = Template::Parse(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "m_materials": [{"texture": "1/3"}]}]})",
        "box.json");
    auto& box = Instantiate(*tmpl);
    EXPECT_EQ(box.GetComponent<MeshRenderer>()->GetMaterial().MainTexture(),
              Resources::Load<Texture>("1/3"));
    auto missing = Template::Parse(
        R"({"name": "Box", "components": [{"type": "MeshRenderer", "m_materials": [{"texture": "9/9"}]}]})",
        "box.json");
    // Parsing accepts the unknown texture path; the error comes only when the template is
    // instantiated.
    EXPECT_THROW(Instantiate(*missing), TemplateError);
}

TEST_F(ResourceLoadersTest, SoundsLoadAsClips) {
    auto clip = Resources::Load<AudioClip>("Sound/Tap");
    ASSERT_TRUE(clip);
    // 4000 samples at 8000 Hz last 0.5 seconds.
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-4f);
}

}  // namespace
