// Where labels break: each script by its own rules, measured in columns (an ideograph,
// kana or hangul syllable takes two, anything else one), so the cases read as they would
// on a phone without depending on a font's widths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/LineBreak.h"

using namespace engine;

namespace {

int Columns(const std::string& text) {
    int columns = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        char32_t c = length == 1   ? b
                     : length == 2 ? (b & 0x1F)
                     : length == 3 ? (b & 0x0F)
                                   : (b & 0x07);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (c == 0x200B) continue;
        const bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
        columns += wide ? 2 : 1;
    }
    return columns;
}

TEST(LineBreak, EachScriptBreaksByItsOwnRules) {
    struct Case {
        const char* what;
        const char* text;
        int width;  // columns
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The ending's Japanese line, its phrases marked: whole words on each line.
        {"Japanese phrases",
         "すべての\u200Bステージを\u200Bクリアしました。",
         20,
         {"すべてのステージを", "クリアしました。"}},
        {"Japanese phrases, narrower",
         "すべての\u200Bステージを\u200Bクリアしました。",
         16,
         {"すべての", "ステージを", "クリアしました。"}},
        {"Japanese phrases, wide enough",
         "ステージ一覧から\u200B好きな\u200Bステージを\u200B遊べます。",
         60,
         {"ステージ一覧から好きなステージを遊べます。"}},
        {"Japanese phrases, second line",
         "ステージ一覧から\u200B好きな\u200Bステージを\u200B遊べます。",
         30,
         {"ステージ一覧から好きな", "ステージを遊べます。"}},
        // Without marks: anywhere between kana, but never before a small kana, a prolonged
        // sound mark, an iteration mark or closing punctuation, nor after an opening bracket.
        {"small kana", "あいうちょっと", 8, {"あいう", "ちょっと"}},
        {"small katakana", "ゲームのキャラ", 10, {"ゲームの", "キャラ"}},
        {"prolonged sound mark", "ステージ", 4, {"ス", "テー", "ジ"}},
        {"iteration mark", "ああ日々", 6, {"ああ", "日々"}},
        {"opening bracket", "ああ「いい」", 6, {"ああ", "「い", "い」"}},
        {"closing punctuation", "ああいい。！", 8, {"ああい", "い。！"}},
        {"Chinese", "所有关卡均已完成。", 10, {"所有关卡均", "已完成。"}},
        {"Chinese, closing comma", "点击屏幕，让方块落下", 10, {"点击屏幕，", "让方块落下"}},
        // Korean keeps each word whole, as its spaces say.
        {"Korean", "모든 레벨을 완료했어요.", 10, {"모든", "레벨을", "완료했어요."}},
        {"Korean, long",
         "레벨 목록에서 아무 레벨이나 다시 할 수 있어요.",
         22,
         {"레벨 목록에서 아무", "레벨이나 다시 할 수", "있어요."}},
        {"Korean word wider than the box", "완료했어요.", 6, {"완료했어요."}},
        // Latin and Cyrillic at spaces (and after hyphens); narrow and no-break spaces hold.
        {"French narrow space",
         "Tu as terminé le jeu\u202F!",
         20,
         {"Tu as terminé le", "jeu\u202F!"}},
        {"no-break space", "Niveau\u00A028 réussi", 10, {"Niveau\u00A028", "réussi"}},
        {"Russian", "Все уровни пройдены.", 12, {"Все уровни", "пройдены."}},
        {"hyphen", "Level-list", 7, {"Level-", "list"}},
        {"fits", "Try again", 9, {"Try again"}},
        {"mixed", "ステージ 28", 8, {"ステージ", "28"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapLines(c.text, c.width, Columns), c.lines) << c.what << ", " << c.width;
        for (const std::string& line : WrapLines(c.text, c.width, Columns))
            EXPECT_EQ(line.find("\u200B"), std::string::npos) << c.what << ": a mark is drawn";
    }
}

TEST(LineBreak, PiecesGiveTheParagraphBackWithoutItsMarks) {
    const char* texts[] = {"すべての\u200Bステージを",
                           "모든 레벨을 완료했어요.",
                           "Tu as terminé !",
                           "",
                           "bad \xFF byte",
                           "  "};
    for (const char* text : texts) {
        std::string joined;
        for (const std::string& piece : LineBreakPieces(text)) {
            EXPECT_FALSE(piece.empty()) << text;
            joined += piece;
        }
        std::string expected = text;
        for (size_t at; (at = expected.find("\u200B")) != std::string::npos;) expected.erase(at, 3);
        EXPECT_EQ(joined, expected);
    }
}

}  // namespace
