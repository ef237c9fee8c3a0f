/*
 * Cuts a paragraph into pieces wherever a line may end, then packs the pieces greedily into lines.
 * WrapLines takes its pieces from LineBreakPieces, which decodes the bytes with NextChar, lets
 * libunibreak mark the opportunities and then withdraws those the tailoring forbids; it adds none
 * of its own. Pieces are copied from the input's own bytes, not re-encoded.
 */
#include "engine/ui/LineBreak.h"

#include <linebreak.h>

#include <algorithm>

namespace engine {

namespace {

// Small kana and the prolonged sound marks: the characters UAX #14 calls conditional
// Japanese starters. Strict Japanese never starts a line with one.
bool IsJapaneseStarter(char32_t c) {
    static constexpr char32_t kSmall[] = {
        U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ゕ', U'ゖ',
        U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ',
        U'ー', U'ｧ',  U'ｨ',  U'ｩ',  U'ｪ',  U'ｫ',  U'ｬ',  U'ｭ',  U'ｮ',  U'ｯ',  U'ｰ'};
    return (c >= 0x31F0 && c <= 0x31FF) ||  // small katakana for Ainu
           std::find(std::begin(kSmall), std::end(kSmall), c) != std::end(kSmall);
}

bool IsHangul(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF);
}

// Ideographs and kana, which break between any two of them unless phrases are marked.
bool IsIdeographicOrKana(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F) || c == 0x3005;
}

void InitOnce() {
    // A static local is initialised once, even when several threads arrive here first.
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
}

// Strips only U+0020, so a no-break space at the end stays and counts in the width.
std::string TrimEnd(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::vector<std::string> LineBreakPieces(std::string_view paragraph) {
    // The algorithm runs on characters; each keeps the bytes it came from, so a malformed
    // byte (read as U+FFFD) comes back as it was.
    std::vector<utf32_t> chars;
    std::vector<size_t> starts;
    for (size_t i = 0; i < paragraph.size();) {
        starts.push_back(i);
        chars.push_back(NextChar(paragraph, i));
    }
    // One entry past the last character, so starts[k + 1] also ends the final one.
    starts.push_back(paragraph.size());
    if (chars.empty()) return {};
    InitOnce();
    std::vector<char> breaks(chars.size(), LINEBREAK_NOBREAK);
    set_linebreaks_utf32(chars.data(), chars.size(), "", breaks.data());

    const bool phrases = std::find(chars.begin(), chars.end(), kPhraseMark) != chars.end();
    // breaks[k]: whether a line may end after chars[k] and start with chars[k + 1].
    for (size_t k = 0; k + 1 < chars.size(); ++k) {
        // Mandatory breaks pass through untouched; only optional ones can be withdrawn.
        if (breaks[k] != LINEBREAK_ALLOWBREAK) continue;
        const char32_t before = chars[k], after = chars[k + 1];
        // A break after a space or a mark stands, which is how Korean still wraps between words
        // and marked phrases between ideographs.
        if (before == ' ' || before == kPhraseMark) continue;
        const bool keep = !IsJapaneseStarter(after) && !IsHangul(before) && !IsHangul(after) &&
                          !(phrases && IsIdeographicOrKana(before) && IsIdeographicOrKana(after));
        if (!keep) breaks[k] = LINEBREAK_NOBREAK;
    }

    std::vector<std::string> pieces;
    std::string current;
    for (size_t k = 0; k < chars.size(); ++k) {
        if (chars[k] != kPhraseMark)
            current += paragraph.substr(starts[k], starts[k + 1] - starts[k]);
        // The last character is left out because the remainder is pushed after the loop. The empty
        // check stops a leading mark from making an empty piece.
        if (k + 1 < chars.size() && breaks[k] != LINEBREAK_NOBREAK && !current.empty())
            pieces.push_back(std::move(current)), current.clear();
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

// Needs i < s.size(); each call moves i at least one byte, so decoding loops end.
char32_t NextChar(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    const int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // The sequence's last byte is at i + extra, so one cut off by the end of the text counts as
    // malformed.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((n & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded afresh
            // next time.
            ++i;
            return 0xFFFD;
        }
        // Each following byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        c = (c << 6) | (n & 0x3F);
    }
    i += size_t(extra) + 1;
    return c;
}

std::string WithoutPhraseMarks(std::string_view text) {
    static constexpr std::string_view kMark = "\xE2\x80\x8B";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t next = text.find(kMark, at);
        out += text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
        if (next == std::string_view::npos) break;
        at = next + kMark.size();
    }
    return out;
}

std::vector<std::string> WrapLines(std::string_view paragraph, int width,
                                   const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& piece : LineBreakPieces(paragraph)) {
        std::string candidate = line + piece;
        // Measured without end blanks: at one unit a character and width 7, "aaa " and "bbb "
        // share a line. An empty line accepts any piece, however wide.
        if (!line.empty() && measure(TrimEnd(candidate)) > width) {
            lines.push_back(TrimEnd(line));
            line = piece;
        } else {
            line = std::move(candidate);
        }
    }
    // Runs even without pieces, so an empty paragraph gives one empty line.
    lines.push_back(TrimEnd(line));
    return lines;
}

}  // namespace engine
