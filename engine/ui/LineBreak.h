#pragma once
// Where a paragraph may break into lines, and the lines a width leaves.
//
// Break opportunities follow the Unicode line-breaking algorithm (UAX #14, through
// libunibreak), tailored three ways for the game's labels:
// - strict Japanese: no line starts with a small kana or the prolonged sound mark (the
//   "conditional Japanese starters", which the library treats as ideographs);
// - Korean breaks at spaces only, never between two syllables of a word;
// - phrases: in a paragraph that holds a zero-width space (U+200B), ideographs and kana
//   break only there, so a table can keep Japanese words whole ("すべての\u200Bステージを").
//   The marks themselves are not drawn: the pieces leave them out.
// Latin, Cyrillic and Greek break after spaces and hyphens as the algorithm says; a
// no-break space (U+00A0) or a narrow one (U+202F, French "Presque !") holds its
// neighbours together.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr char32_t kPhraseMark = 0x200B;  // zero-width space

// Decodes the UTF-8 character at `i` and moves `i` past it; a malformed byte reads as
// U+FFFD and moves one byte.
char32_t NextChar(std::string_view s, size_t& i);

// The text without its phrase marks, as it is drawn.
std::string WithoutPhraseMarks(std::string_view text);

// The paragraph cut at each break opportunity (spaces stay at the end of the piece before
// the break); joined, the pieces give the paragraph back without its phrase marks. A
// paragraph holds no line feed: lines are split at "\n" before this.
std::vector<std::string> LineBreakPieces(std::string_view paragraph);

// Lines no wider than `width` by `measure` where the pieces allow, greedily: each line
// takes as many pieces as fit, blanks at a line's end do not count and are dropped. A piece
// wider than the width stands on a line of its own.
std::vector<std::string> WrapLines(std::string_view paragraph, int width,
                                   const std::function<int(const std::string&)>& measure);

}  // namespace engine
