/*
 * Parses one language's text into a sorted map of keys to values and answers lookups from it. The
 * constructor does all the reading in a single pass and throws on the first bad line, so a
 * constructed table is complete. "@plural" is also turned into the rule that PluralValueByKey
 * later asks for a form's name.
 */
#include "framework/il8n/XIl8N.h"

#include "framework/core/DictionaryExtension.h"
#include "framework/core/ObjectExtension.h"

namespace Corvel {

namespace {

std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Only a backslash followed by n is replaced; a backslash before anything else, or at the
        // very end, is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string Where(std::string_view source, size_t line) {
    return " (" + (source.empty() ? std::string("line ") : std::string(source) + " line ") +
           std::to_string(line) + ")";
}

}  // namespace

std::string XIl8N::Clip(std::string_view text, size_t keep) {
    if (text.size() <= keep) return std::string(text);
    // text[keep] exists because the text is longer than keep. With keep 40 and a three-byte
    // character at bytes 39 to 41, cut steps back from 40 to 39 and the character is dropped
    // whole.
    size_t cut = keep;
    // Never in the middle of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

XIl8N::XIl8N(std::string_view text, std::string_view source) {
    // Remembers the line each key was first seen on, for the message about a repeated key.
    std::map<std::string, size_t> lines;
    size_t pos = 0;
    size_t number = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // line's place in the whole text.
        ++number;

        if (line.empty() || line.front() == '#') continue;
        const size_t comma = line.find(',');
        ObjectExtension::Assert(*this, comma != std::string_view::npos,
                                "Parse Il8N error{0}: \"{1}\" has no comma; write key,value, or "
                                "start the line with # to make it a comment",
                                Where(source, number), Clip(line, 40));
        const std::string key(line.substr(0, comma));
        if (auto first = lines.find(key); first != lines.end()) {
            ObjectExtension::Assert(*this, false, "Parse Il8N dump key : {0}{1}, first at line {2}",
                                    Clip(key), Where(source, number), first->second);
        }
        lines.emplace(key, number);
        std::string value = Unescape(line.substr(comma + 1));
        if (key == "@plural") {
            // The rule's own message knows neither the table nor the line, so it is caught and
            // raised again with both.
            try {
                m_plural = XPluralRule(value);
            } catch (const XAssertException& e) {
                ObjectExtension::Assert(*this, false, "Parse Il8N error{0}: {1}",
                                        Where(source, number), e.what());
            }
        }
        m_map.emplace(key, std::move(value));
    }
}

std::optional<std::string> XIl8N::ValueByKey(const std::string& key) const {
    // Tells an absent key from one whose value is empty: "Title," yields an empty string, not
    // nothing.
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
