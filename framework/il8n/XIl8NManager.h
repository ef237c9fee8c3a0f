#pragma once
// Localisation: decides the current language, loads and keeps one table per language, and
// formats looked-up texts with arguments.
//
//   XGame::Il18Manager()->ValueByKey("LeftCount", 3)    // "3 left", or "<Error>"
//   XGame::Il18Manager()->PluralByKey("PiecesLeft", 1)  // "piece left": the form for 1
//
// The current language is decided afresh on every lookup: the stored preference
// "language" when it names a supported language, else the first of the device's preferred
// languages that was added with AddSupport, otherwise the default language (English).
// A key the current language's table lacks, and every key of a table that is missing or
// was refused, shows the default language's text; the fault is logged once per run (per
// table, or per language and key). Lookups never fail: where the default table has no
// text either they log the reason and return "<Error>".

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
    // The device's preferred languages, most preferred first; when set it is asked
    // instead of deviceLanguage.
    std::function<std::vector<ELanguage>()> deviceLanguages;
};

class XIl8NManager : public XManager {
public:
    XIl8NManager();

    void Init() override;

    ELanguage DefaultLanguage() const { return m_defaultLanguage; }
    void SetDefaultLanguage(ELanguage language) { m_defaultLanguage = language; }
    // No duplicate check: a language added twice is simply listed twice.
    void AddSupport(ELanguage language) { m_supportList.push_back(language); }
    const std::vector<ELanguage>& SupportList() const { return m_supportList; }
    bool IsSupported(ELanguage language) const;

    ELanguage Language();
    // Stores the name only; the caller sends "OnChangeLanguage" so that labels refresh.
    void SetLanguage(ELanguage language);
    // The player's choice: stores it and sends "OnChangeLanguage", so every label shows
    // the new language's text at once.
    void ChangeLanguage(ELanguage language);
    // Whether the player chose no language, so the device's decides.
    bool FollowsDevice();
    // Forgets the player's choice, so the device's language decides again, and sends
    // "OnChangeLanguage" as ChangeLanguage does.
    void FollowDevice();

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

    // The form of the key that `count` takes in the current language, formatted with the
    // count as "{0}" and the further arguments from "{1}" on.
    template <class... Args>
    std::string PluralByKey(const std::string& key, int64_t count, const Args&... args) {
        const std::vector<engine::FormatArg> values{engine::FormatArg(count), ToFormatArg(args)...};
        return PluralByKeyArgs(key, count, values);
    }
    std::string PluralByKeyArgs(const std::string& key, int64_t count,
                                std::span<const engine::FormatArg> args);
    // A key's text in a given language rather than the current one (a language's own name
    // in the list of languages); "<Error>" as ValueByKey.
    std::string ValueByKeyIn(ELanguage language, const std::string& key);
    // The font a language's texts are drawn in (its table's "@font"); empty for the
    // engine's default font, and when the table does not load.
    std::string FontOf(ELanguage language);

    void SetPlatform(XIl8NPlatform platform) { m_platform = std::move(platform); }
    XIl8NPlatform& Platform() { return m_platform; }

private:
    std::optional<std::string> Load(ELanguage language);
    const XIl8N& GetIl8N(ELanguage language);
    std::optional<std::string> Pattern(ELanguage language, const std::string& key,
                                       const int64_t* count);
    void ReportOnce(ELanguage language, const std::string& key, const std::string& message);
    std::string Lookup(ELanguage language, const std::string& key, const int64_t* count,
                       std::span<const engine::FormatArg> args);

    ELanguage m_defaultLanguage;
    std::vector<ELanguage> m_supportList;
    // Every table asked for, read once: a missing or refused one is held empty.
    std::map<ELanguage, std::unique_ptr<XIl8N>> m_il8nMap;
    // Languages whose table is missing or has faults: their misses were said once already.
    std::map<ELanguage, bool> m_missing;
    // Misses and faults already logged, so that a label drawn every frame says it once.
    std::set<std::pair<ELanguage, std::string>> m_reported;
    XIl8NPlatform m_platform;
    // Why the last resource load failed, for the lookup's message.
    std::string m_loadError;
};

}  // namespace Corvel
