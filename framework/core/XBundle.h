#pragma once
// A string-keyed bag of integers, booleans, texts and nested bundles that a view reads
// when it is entered. A key holds one value, of the kind last set under it; reading it as
// another kind throws XInvalidCastException, an absent key reads as the default.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace Corvel {

class XBundle {
public:
    static std::shared_ptr<XBundle> Create();

    void SetInt(const std::string& key, int32_t value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, std::string value);
    void SetBundle(const std::string& key, std::shared_ptr<XBundle> value);

    int32_t GetInt(const std::string& key) const { return GetValue<int32_t>(key); }
    bool GetBool(const std::string& key) const { return GetValue<bool>(key); }
    // "" when absent.
    std::string GetString(const std::string& key) const { return GetValue<std::string>(key); }
    // nullptr when absent; the very bundle that was set otherwise.
    std::shared_ptr<XBundle> GetBundle(const std::string& key) const {
        return GetValue<std::shared_ptr<XBundle>>(key);
    }

private:
    using Value =
        std::variant<std::monostate, int32_t, bool, std::string, std::shared_ptr<XBundle>>;

    XBundle() = default;
    void Init() { m_dataMap.clear(); }
    template <class T>
    T GetValue(const std::string& key) const;
    [[noreturn]] static void ThrowCast(const std::string& key, const Value& stored,
                                       const char* wanted);

    std::map<std::string, Value> m_dataMap;
};

template <class T>
T XBundle::GetValue(const std::string& key) const {
    auto it = m_dataMap.find(key);
    if (it == m_dataMap.end() || std::holds_alternative<std::monostate>(it->second)) return T{};
    if (auto* value = std::get_if<T>(&it->second)) return *value;
    if constexpr (std::is_same_v<T, int32_t>)
        ThrowCast(key, it->second, "int");
    else if constexpr (std::is_same_v<T, bool>)
        ThrowCast(key, it->second, "bool");
    else if constexpr (std::is_same_v<T, std::string>)
        ThrowCast(key, it->second, "string");
    else
        ThrowCast(key, it->second, "bundle");
}

}  // namespace Corvel
