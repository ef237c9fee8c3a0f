#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/render/FontPath.h"
#include "engine/ui/FontRasterizer.h"

using namespace engine;

namespace {

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// What any text may ask of a label, from a word to ten million characters: the layout
// stays inside the bounds, and inside the box whenever the text can be made to fit.
TEST(TextFitTest, LayoutsStayBoundedAndFitTheirBox) {
    struct Case {
        const char* name;
        std::string text;
        std::string font;
        int size, min, boxW, boxH;
        bool wrap;
        bool fits;
        int lines;  // expected line count; -1: any within the bound
    };
    const Case cases[] = {
        {"fits as it is", "Play", "", 52, 26, 300, 100, true, true, 1},
        {"shrinks to one line", "Stoppe die Teile genau über ihrem Boden", "", 40, 14, 500, 50,
         true, true, 1},
        {"wraps where the box is tall", "Stoppe die Teile genau über ihrem Boden", "", 40, 40, 560,
         120, true, true, 2},
        {"no wrap: shrinks instead", "Stoppe die Teile genau über ihrem Boden", "", 40, 10, 420,
         120, false, true, 1},
        {"CJK wraps between characters", "ピースを土台の真上で止めようピースを土台の真上で止めよう",
         "NotoSansCJK-JP", 40, 40, 400, 200, true, true, 3},
        {"too long even at the minimum", "Supercalifragilisticexpialidocious", "", 40, 30, 100, 50,
         true, false, 1},
        {"ten million characters", std::string(10'000'000, 'W'), "", 52, 26, 300, 100, true, false,
         -1},
        {"200,000 line breaks", Repeat("a\n", 200'000), "", 30, 15, 300, 100, true, false, -1},
        {"a megabyte of words", Repeat("word ", 200'000), "", 30, 15, 600, 400, true, false, -1},
    };
    for (const Case& c : cases) {
        TextLayoutRequest request;
        request.utf8 = c.text;
        request.font = c.font;
        request.pixelSize = c.size;
        request.minPixelSize = c.min;
        request.boxWidth = c.boxW;
        request.boxHeight = c.boxH;
        request.wrap = c.wrap;
        const TextLayout layout = LayOutText(request);
        ASSERT_FALSE(layout.lines.empty()) << c.name;
        EXPECT_EQ(layout.fits, c.fits) << c.name;
        if (c.lines >= 0) {
            EXPECT_EQ(int(layout.lines.size()), c.lines) << c.name;
        }
        EXPECT_LE(int(layout.lines.size()), kMaxLabelLines) << c.name;
        EXPECT_GE(layout.pixelSize, c.min) << c.name;
        EXPECT_LE(layout.pixelSize, c.size) << c.name;
        // Never wider than the box: what cannot fit is cut with an ellipsis.
        EXPECT_LE(layout.width, c.boxW) << c.name;
        if (c.fits) {
            EXPECT_LE(layout.height, c.boxH) << c.name;
            EXPECT_FALSE(layout.shortened) << c.name;
        }
        const auto pixels = RasterizeLayout(layout, LineAlign::Center);
        ASSERT_TRUE(pixels) << c.name;
        EXPECT_EQ(pixels->width, layout.width) << c.name;
        EXPECT_EQ(pixels->height, layout.height) << c.name;
    }
}

// A character the asked-for font lacks switches the text to a font that has them all; one
// no font has is left out with one error, never drawn as a box.
TEST(TextFitTest, MissingGlyphsNeverShowAsBoxes) {
    ASSERT_FALSE(FontFile("NotoSansCJK-SC").empty()) << "the build cuts the fonts";
    EXPECT_FALSE(MissingGlyphs("", "\xE5\xBC\x80").empty()) << "DejaVu has no 开";
    EXPECT_TRUE(MissingGlyphs("NotoSansCJK-SC", "\xE5\xBC\x80\xE5\xA7\x8B 12").empty());

    TextLayoutRequest request;
    request.pixelSize = 30;
    const std::string chinese = "\xE5\xBC\x80\xE5\xA7\x8B";  // 开始
    request.utf8 = chinese;
    const TextLayout switched = LayOutText(request);
    EXPECT_EQ(switched.fontFile, FontFile("NotoSansCJK-SC"));
    EXPECT_EQ(switched.lines, std::vector<std::string>{chinese});

    std::vector<std::string> errors;
    const std::string privateUse =
        "A\xEE\x80\x80"
        "B";  // U+E000 is in no font
    request.utf8 = privateUse;
    TextLayout dropped;
    {
        ScopedConsoleSink sink([&](LogLevel level, const std::string& message, const Object*) {
            if (level == LogLevel::Error) errors.push_back(message);
        });
        dropped = LayOutText(request);
        LayOutText(request);
    }
    EXPECT_EQ(dropped.lines, std::vector<std::string>{"AB"});
    ASSERT_EQ(errors.size(), 1u) << "reported once";
    EXPECT_NE(errors[0].find("U+E000"), std::string::npos) << errors[0];
}

}  // namespace
