#pragma once
// Localisation: decides the current language, loads and keeps one table per language, and
// formats looked-up texts with arguments.
//
//   XGame::Il18Manager()->ValueByKey("LeftCount", 3)   // "3 left", or "<Error>"
//
// The current language is decided afresh on every lookup: the stored preference
// "language", else the device's language; either is used only when it was added with
// AddSupport, otherwise the default language (English). Lookups never fail: they log the
// reason and return "<Error>".

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/app/Language.h"
#include "engine/core/Format.h"
#include "framework/core/ObjectExtension.h"
#include "framework/core/XManager.h"
#include "framework/il8n/XIl8N.h"

namespace Corvel {

using ELanguage = engine::ELanguage;

// What localisation needs of the platform. Text comes from the engine's resources unless
// replaced; tests give their own.
struct XIl8NPlatform {
    // The stored preference under key, or fallback when there is none.
    std::function<std::string(const std::string& key, const std::string& fallback)> getPreference;
    std::function<void(const std::string& key, const std::string& value)> setPreference;
    std::function<ELanguage()> deviceLanguage;
    // The text resource at a path such as "il8n/English", or nothing when it is missing.
    std::function<std::optional<std::string>(const std::string& path)> loadText;
};

class XIl8NManager : public XManager {
public:
    XIl8NManager();

    void Init() override;

    ELanguage DefaultLanguage() const { return m_defaultLanguage; }
    void SetDefaultLanguage(ELanguage language) { m_defaultLanguage = language; }
    // No duplicate check: a language added twice is simply listed twice.
    void AddSupport(ELanguage language) { m_supportList.push_back(language); }

    ELanguage Language();
    // Stores the name only; the caller sends "OnChangeLanguage" so that labels refresh.
    void SetLanguage(ELanguage language);

    // A name (exact case) or a number; unknown text logs an error and gives the default,
    // an unsupported language gives the default silently.
    ELanguage LanguageByString(const std::string& text);

    template <class... Args>
    std::string ValueByKey(const std::string& key, const Args&... args) {
        const std::vector<engine::FormatArg> values{ToFormatArg(args)...};
        return ValueByKeyArgs(key, values);
    }
    template <class... Args>
    std::string GetValueByKey(const std::string& key, const Args&... args) {
        return ValueByKey(key, args...);
    }
    std::string ValueByKeyArgs(const std::string& key, std::span<const engine::FormatArg> args);

    void SetPlatform(XIl8NPlatform platform) { m_platform = std::move(platform); }
    XIl8NPlatform& Platform() { return m_platform; }

private:
    std::optional<std::string> Load(ELanguage language);
    const XIl8N& GetIl8N(ELanguage language);

    ELanguage m_defaultLanguage;
    std::vector<ELanguage> m_supportList;
    std::map<ELanguage, std::unique_ptr<XIl8N>> m_il8nMap;
    XIl8NPlatform m_platform;
    // Why the last resource load failed, for the lookup's message.
    std::string m_loadError;
};

}  // namespace Corvel
