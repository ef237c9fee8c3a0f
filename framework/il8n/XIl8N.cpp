/*
 * Turns the text of one language table into a map of entries, a plural rule and a list of
 * problems, all within the constructor; the lookups afterwards only read. Parse first judges the
 * text as a whole, then walks it line by line, and a bad line adds a message while the walk goes
 * on. PluralValueByKey depends on the rule that the same walk took from "@plural", and Font on the
 * "@font" entry, which is stored among the ordinary texts.
 */
#include "framework/il8n/XIl8N.h"

#include <cstdio>

#include "engine/core/Format.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/core/ObjectExtension.h"

namespace Corvel {

namespace {

// Only a backslash followed by n is replaced; any other backslash, a last one included, is copied
// as it stands. A backslash cannot itself be escaped: two backslashes and an n give one backslash
// and a line feed.
std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A table that cannot be read line by line says so in a few messages, not thousands.
constexpr size_t kMaxProblems = 20;

// Where the bytes stop being UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included), or npos.
size_t FirstInvalidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // These bounds hold for the second byte only, where the lead byte can narrow the range;
        // later bytes need just the 10xxxxxx pattern. ED A0 80 would be the surrogate U+D800 and
        // fails because A0 is above 9F. C0 and C1 could only start overlong forms, so two-byte
        // leads begin at C2.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        // Must come before the bytes after the lead are read: a sequence cut off by the end of the
        // text is reported at its lead byte.
        if (i + length > size) return i;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return i;
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return std::string_view::npos;
}

// Why a text is no table at all, or empty when it may be one.
std::string_view NotText(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return "is UTF-16 (it starts with a UTF-16 byte-order mark)";
    // UTF-16 without a mark is caught here, since each ASCII character in it carries a zero byte
    // ("A" is 41 00).
    if (text.find('\0') != std::string_view::npos)
        return "holds NUL bytes (UTF-16 or a binary file)";
    return {};
}

std::string Where(std::string_view source, size_t line) {
    return " (" + (source.empty() ? std::string("line ") : std::string(source) + " line ") +
           std::to_string(line) + ")";
}

}  // namespace

std::string XIl8N::Clip(std::string_view text, size_t keep) {
    if (text.size() <= keep) return std::string(text);
    // text[cut] exists because the text is longer than `keep` here. With keep 4, "abc" followed by
    // the two-byte é steps back from 4 to 3 and gives "abc... (5 bytes)".
    size_t cut = keep;
    // Never in the middle of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

XIl8N::XIl8N(std::string_view text, std::string_view source) {
    Parse(text, source);
}

void XIl8N::Parse(std::string_view text, std::string_view source) {
    const std::string name = source.empty() ? std::string("the table") : std::string(source);
    // Editors on some systems put a byte-order mark before the first line.
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    if (std::string_view why = NotText(text); !why.empty()) {
        m_refused = true;
        m_problems.push_back("Parse Il8N error: " + name + " " + std::string(why) +
                             ", not UTF-8 text; save it as UTF-8 (every text of that language is "
                             "shown in the default language meanwhile)");
        return;
    }

    // The line on which each accepted key first stood, for the message about a repeated one.
    std::map<std::string, size_t> lines;
    size_t pos = 0;
    size_t number = 0;
    size_t leftOut = 0;  // problems past the first kMaxProblems
    size_t notUtf8 = 0;
    std::string firstNotUtf8;
    // Caps the list: with 25 bad lines the first 20 get their own message and the other 5 are only
    // counted, for one closing message.
    auto refuse = [&](std::string message) {
        if (m_problems.size() < kMaxProblems)
            m_problems.push_back(std::move(message));
        else
            ++leftOut;
    };
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // CR LF is taken as one break, or each such line would count twice and the line numbers in
        // the messages would be wrong.
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        ++number;

        // Only a # in the first column makes a comment. A line of blanks is not empty and ends up
        // reported as having no comma.
        if (line.empty() || line.front() == '#') continue;
        if (const size_t bad = FirstInvalidUtf8(line); bad != std::string_view::npos) {
            if (notUtf8++ == 0) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X",
                              static_cast<unsigned>(static_cast<unsigned char>(line[bad])));
                firstNotUtf8 = std::string(byte) + Where(source, number) + ", byte " +
                               std::to_string(bad + 1) + " of the line";
            }
            continue;
        }
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos) {
            refuse(
                engine::Format("Parse Il8N error{0}: \"{1}\" has no comma; write key,value, or "
                               "start the line with # to make it a comment",
                               Where(source, number), Clip(line, 40)));
            continue;
        }
        std::string key(line.substr(0, comma));
        // Tested before "@plural" is handled, so a second plural line cannot replace a rule
        // already accepted.
        if (auto first = lines.find(key); first != lines.end()) {
            refuse(
                engine::Format("Parse Il8N dump key : {0}{1}, first at line {2}; the first one "
                               "is used, remove the other",
                               Clip(key), Where(source, number), first->second));
            continue;
        }
        std::string value = Unescape(line.substr(comma + 1));
        if (key == "@plural") {
            try {
                m_plural = XPluralRule(value);
            } catch (const XAssertException& e) {
                refuse(engine::Format("Parse Il8N error{0}: {1}; the default plural rule is used",
                                      Where(source, number), e.what()));
                // The key is not recorded, so a later "@plural" line can still supply the rule.
                continue;
            }
        }
        // The key is copied here before the next statement moves it away; the two must stay in
        // this order.
        lines.emplace(key, number);
        m_map.emplace(std::move(key), std::move(value));
    }
    if (notUtf8 > 0) {
        refuse("Parse Il8N error: " + name + " has " + std::to_string(notUtf8) +
               (notUtf8 == 1 ? " line" : " lines") + " whose bytes are not UTF-8 (the first is " +
               firstNotUtf8 + "), left out; save the table as UTF-8");
    }
    if (leftOut > 0) {
        // Added past the cap on purpose, so the list holds at most 21 messages.
        m_problems.push_back("Parse Il8N error: " + name + " has " + std::to_string(leftOut) +
                             " more bad " + (leftOut == 1 ? "line" : "lines") + ", left out");
    }
}

std::optional<std::string> XIl8N::ValueByKey(const std::string& key) const {
    if (!m_map.contains(key)) return std::nullopt;
    return DictionaryExtension::TryGet(m_map, key);
}

std::optional<std::string> XIl8N::PluralValueByKey(const std::string& key, int64_t count) const {
    if (auto form = ValueByKey(key + "[" + m_plural.Form(count) + "]")) return form;
    if (auto other = ValueByKey(key + "[other]")) return other;
    return ValueByKey(key);
}

std::string XIl8N::Font() const {
    return ValueByKey("@font").value_or("");
}

}  // namespace Corvel
