#pragma once
// One language's table, parsed from a text resource with one entry per line:
//
//   # a comment line, commas and all
//   key,value
//
// Lines end at LF, CR or CR LF. The key is everything before the first comma and the value
// everything after it, blanks included; "\n" (backslash, n) in a value is a line feed.
// A line without a comma or a repeated key throws XAssertException: no partial table.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel {

class XIl8N {
public:
    explicit XIl8N(std::string_view text);

    // The value, or nothing when the key is absent.
    std::optional<std::string> ValueByKey(const std::string& key) const;
    size_t Count() const { return m_map.size(); }

private:
    std::map<std::string, std::string> m_map;
};

}  // namespace Corvel
