// The pictures the build rasterises from content/art, read back through the resource
// loader the way the scene and the levels read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"

namespace {

// Opaque: every pixel fully covered (backgrounds, box textures). White: opaque white, the
// rectangle tinted panels are drawn with. Shape: a figure on a transparent ground, so the
// corners are clear and the figure is not.
enum class Cover { Opaque, White, Shape };

// One expected picture: its resource path, without a file extension, and its size in pixels.
struct Picture {
    const char* path;
    int width;
    int height;
    Cover cover;
};

// Each row becomes its own test. The path also supplies the test name, with "/" turned into "_",
// so two paths must not become equal through that change.
const Picture kPictures[] = {
    {"1/3", 1080, 1920, Cover::Opaque},
    {"2/3", 1080, 1920, Cover::Opaque},
    {"3/3", 1080, 1920, Cover::Opaque},
    {"4/3", 1080, 1920, Cover::Opaque},
    {"5/3", 1080, 1920, Cover::Opaque},
    {"6/3", 1080, 1920, Cover::Opaque},
    {"7/3", 1080, 1920, Cover::Opaque},
    {"8/3", 1080, 1920, Cover::Opaque},
    {"9/3", 1080, 1920, Cover::Opaque},
    {"10/3", 1080, 1920, Cover::Opaque},
    {"tex/piece", 256, 256, Cover::Opaque},
    {"tex/ground", 256, 256, Cover::Opaque},
    {"tex/obstacle", 256, 256, Cover::Opaque},
    {"tex/floor", 256, 256, Cover::Opaque},
    {"ui/white", 8, 8, Cover::White},
    {"ui/star", 64, 64, Cover::Shape},
    {"ui/glow", 128, 128, Cover::Shape},
    {"ui/ring", 256, 256, Cover::Shape},
    {"ui/hand", 256, 256, Cover::Shape},
    {"ui/lock", 96, 96, Cover::Shape},
    {"ui/level_item", 160, 160, Cover::Shape},
    {"ui/level_item_locked", 160, 160, Cover::Shape},
    {"ui/sound_on", 128, 128, Cover::Shape},
    {"ui/sound_off", 128, 128, Cover::Shape},
    {"ui/like", 128, 128, Cover::Shape},
    {"ui/button_wide", 480, 140, Cover::Shape},
    {"ui/button_wide_alt", 480, 140, Cover::Shape},
    {"ui/button_play", 128, 128, Cover::Shape},
    {"ui/button_select", 128, 128, Cover::Shape},
    {"ui/button_rank", 128, 128, Cover::Shape},
    {"ui/button_close", 128, 128, Cover::Shape},
    {"ui/button_restart", 128, 128, Cover::Shape},
    {"ui/button_settings", 128, 128, Cover::Shape},
    {"ui/button_prev", 128, 128, Cover::Shape},
    {"ui/button_next", 128, 128, Cover::Shape},
    {"ui/panel", 640, 760, Cover::Shape},
    {"ui/title", 640, 200, Cover::Shape},
    {"ui/icon", 256, 256, Cover::Shape},
};

// Printed in test listings: the resource path, never the struct's bytes.
void PrintTo(const Picture& p, std::ostream* out) {
    *out << p.path;
}

// Pixels are stored row by row with four bytes each, alpha last. In a picture 8 wide, pixel (2, 1)
// has its alpha at (1 * 8 + 2) * 4 + 3 = 43. There is no bounds check, so x and y must lie inside
// the picture.
uint8_t AlphaAt(const engine::Texture& t, int x, int y) {
    return t.Pixels()[(size_t(y) * size_t(t.Width()) + size_t(x)) * 4 + 3];
}

class ArtTest : public ::testing::TestWithParam<Picture> {};

TEST_P(ArtTest, LoadsAtItsSizeAndCoversWhatItShould) {
    const Picture& p = GetParam();
    auto sprite = engine::Resources::Load<engine::Sprite>(p.path);
    // The pointer checks are assertions, not expectations, because the lines after them
    // dereference the sprite and its texture.
    ASSERT_TRUE(sprite) << p.path << " is missing: build the tapfall-art target";
    ASSERT_TRUE(sprite->texture);
    const engine::Texture& t = *sprite->texture;
    ASSERT_EQ(t.Width(), p.width) << p.path;
    ASSERT_EQ(t.Height(), p.height) << p.path;
    // Four bytes per pixel, so 8 by 8 needs 256. This must hold before the loop and AlphaAt can
    // index the buffer by width and height.
    ASSERT_EQ(t.Pixels().size(), size_t(p.width) * size_t(p.height) * 4);

    // Both start at the opposite end of the range, so the first pixel sets them both.
    uint8_t lowest = 255, highest = 0;
    // Starts at 3 and moves by 4, which visits the alpha bytes alone.
    for (size_t i = 3; i < t.Pixels().size(); i += 4) {
        lowest = std::min(lowest, t.Pixels()[i]);
        highest = std::max(highest, t.Pixels()[i]);
    }
    if (p.cover == Cover::Opaque) {
        // If the lowest alpha is 255, all of them are. Colours are not checked for these pictures.
        EXPECT_EQ(lowest, 255) << p.path << " has see-through pixels";
    } else if (p.cover == Cover::White) {
        // Looks at every byte, colour as well as alpha, since a tint needs plain white beneath it.
        EXPECT_TRUE(
            std::all_of(t.Pixels().begin(), t.Pixels().end(), [](uint8_t v) { return v == 255; }))
            << p.path << " is not pure opaque white";
    } else {
        // Last column and last row: 159 and 159 for a picture of 160 by 160.
        const int r = p.width - 1, b = p.height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, b}, {r, b}})
            EXPECT_EQ(AlphaAt(t, x, y), 0) << p.path << ": corner " << x << "," << y;
        // Clear corners alone would also pass for an empty picture, so at least one pixel must be
        // about half covered or more.
        EXPECT_GE(highest, 128) << p.path << " shows next to nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, ArtTest, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "ui/star" is listed as "ui_star".
                             std::string name = info.param.path;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

// Looks for the ui folder only, two levels up from the fixtures directory.
TEST(GeneratedArt, IsNotWrittenIntoTheSourceTree) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(TAPFALL_TEST_FIXTURES) /
                                         "../../content/resources/ui"))
        << "generated pictures stay in the build tree";
}

}  // namespace
