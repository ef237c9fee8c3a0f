#include "framework/il8n/XIl8N.h"

#include "framework/core/DictionaryExtension.h"
#include "framework/core/ObjectExtension.h"

namespace Corvel {

namespace {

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

}  // namespace

XIl8N::XIl8N(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;

        if (line.empty() || line.front() == '#') continue;
        const size_t comma = line.find(',');
        ObjectExtension::Assert(*this, comma != std::string_view::npos, "Parse Il8N error");
        const std::string key(line.substr(0, comma));
        ObjectExtension::Assert(*this, !m_map.contains(key), "Parse Il8N dump key : {0}", key);
        m_map.emplace(key, Unescape(line.substr(comma + 1)));
    }
}

std::optional<std::string> XIl8N::ValueByKey(const std::string& key) const {
    if (!m_map.contains(key)) return std::nullopt;
    return DictionaryExtension::TryGet(m_map, key);
}

}  // namespace Corvel
