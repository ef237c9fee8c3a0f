#pragma once
// One language's table, parsed from a text resource with one entry per line:
//
//   # a comment line, commas and all
//   key,value
//   @plural,one: n = 1
//   PiecesLeft[one],piece left
//   PiecesLeft[other],pieces left
//
// Lines end at LF, CR or CR LF, and a UTF-8 byte-order mark before the first line is not
// part of it. The key is everything before the first comma and the value everything after
// it, blanks included; "\n" (backslash, n) in a value is a line feed.
//
// One bad line costs that line, not the table: a line without a comma, a repeated key (the
// first one stays), a plural rule that does not read or a line whose bytes are not UTF-8
// is left out, and Problems() names the table and the line of each (lines that are not
// UTF-8 share one message). A text that is not UTF-8 at all (UTF-16, or holding NUL
// bytes) is refused whole: IsRefused(), no entries, one problem saying what it is.
// Whoever shows the table's texts looks up a key it lacks in another table.
//
// Keys that start with "@" are the table's settings: "@plural" is its plural rule
// (XPluralRule.h; English's without one) and "@font" the font its texts are drawn in.
// A key with a form in brackets, "PiecesLeft[few]", is that form of "PiecesLeft".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/il8n/XPluralRule.h"

namespace Corvel {

class XIl8N {
public:
    // `source` names the table in error messages ("il8n/German.txt"); empty for none.
    explicit XIl8N(std::string_view text, std::string_view source = {});

    // The value, or nothing when the key is absent.
    std::optional<std::string> ValueByKey(const std::string& key) const;
    // The value of the form that `count` takes: "key[form]", else "key[other]", else "key".
    std::optional<std::string> PluralValueByKey(const std::string& key, int64_t count) const;
    const XPluralRule& PluralRule() const { return m_plural; }
    // The value of "@font"; empty when the table names none.
    std::string Font() const;
    size_t Count() const { return m_map.size(); }
    const std::map<std::string, std::string>& Entries() const { return m_map; }
    // What was left out and why, one message each, in the order found; empty for a table
    // read whole.
    const std::vector<std::string>& Problems() const { return m_problems; }
    // The text was not a table at all (see above): every key is absent.
    bool IsRefused() const { return m_refused; }

    // A long text cut for a message: its start and how long it was.
    static std::string Clip(std::string_view text, size_t keep = 80);

private:
    void Parse(std::string_view text, std::string_view source);

    std::map<std::string, std::string> m_map;
    XPluralRule m_plural;
    std::vector<std::string> m_problems;
    bool m_refused = false;
};

}  // namespace Corvel
