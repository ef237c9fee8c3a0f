/*
 * Answers text lookups by deciding on a language, reading its table at first use and formatting
 * the pattern found there. Lookups with and without a count meet in Lookup, which tries the
 * language's own table, then the default language's, and turns a failure into "<Error>" and a log
 * entry. Tables, their fault flags and the faults already logged are kept until Init clears them.
 * Init empties the support list too, so AddSupport has to follow it. Preferences, device languages
 * and table texts are reached through the functions in m_platform.
 */
#include "framework/il8n/XIl8NManager.h"

#include <algorithm>
#include <charconv>

#include "engine/app/Platform.h"
#include "engine/app/Preferences.h"
#include "engine/resources/Resources.h"
#include "framework/core/XController.h"
#include "framework/core/XException.h"
#include "framework/core/XFacade.h"
#include "framework/log/XLog.h"

namespace Corvel {

namespace {

const char* const kLanguageKey = "language";

}  // namespace

XIl8NManager::XIl8NManager() : m_defaultLanguage(ELanguage::English) {
    // The device's own store and language; tests install their own.
    m_platform.getPreference = [](const std::string& key, const std::string& fallback) {
        return engine::Preferences::Shared().GetString(key, fallback);
    };
    m_platform.setPreference = [](const std::string& key, const std::string& value) {
        engine::Preferences::Shared().SetString(key, value);
    };
    m_platform.deviceLanguage = [] { return engine::DeviceLanguage(); };
    m_platform.deviceLanguages = [] { return engine::DeviceLanguages(); };
    // Captures `this` so that the loader can leave its reason in m_loadError, which Load reads
    // when no text comes back. A replacement function that sets no reason gets Load's general
    // advice instead.
    m_platform.loadText = [this](const std::string& path) -> std::optional<std::string> {
        auto asset = std::static_pointer_cast<engine::TextAsset>(
            engine::Resources::TryLoad(path, typeid(engine::TextAsset), m_loadError));
        if (!asset) return std::nullopt;
        return asset->text;
    };
}

// The default language and the platform functions stay as they were; tables are read again at the
// next lookup.
void XIl8NManager::Init() {
    m_il8nMap.clear();
    m_missing.clear();
    m_reported.clear();
    m_supportList.clear();
}

// While nothing has been added this is false for every language, and Language() then gives the
// default.
bool XIl8NManager::IsSupported(ELanguage language) const {
    return std::find(m_supportList.begin(), m_supportList.end(), language) != m_supportList.end();
}

ELanguage XIl8NManager::Language() {
    const std::string name =
        m_platform.getPreference ? m_platform.getPreference(kLanguageKey, "") : "";
    // A stored text ends the search even when it cannot be used: LanguageByString then gives the
    // default language, and the device is not asked.
    if (!name.empty()) return LanguageByString(name);
    // The device lists the player's languages by preference: the first one offered wins.
    std::vector<ELanguage> device;
    if (m_platform.deviceLanguages)
        device = m_platform.deviceLanguages();
    else if (m_platform.deviceLanguage)
        device.push_back(m_platform.deviceLanguage());
    // If the device lists ChineseSimplified, then German, and only English and German were added,
    // German is chosen. An empty list from deviceLanguages goes straight to the default, without
    // asking deviceLanguage.
    for (ELanguage language : device)
        if (IsSupported(language)) return language;
    return m_defaultLanguage;
}

void XIl8NManager::SetLanguage(ELanguage language) {
    if (m_platform.setPreference)
        m_platform.setPreference(kLanguageKey, engine::LanguageName(language));
}

void XIl8NManager::ChangeLanguage(ELanguage language) {
    // Stored before the event goes out, because labels that handle it call Language(), which reads
    // the preference back.
    SetLanguage(language);
    XFacade* facade = XFacade::Current();
    if (facade && facade->Controller()) facade->Controller()->SendEvent("OnChangeLanguage");
}

bool XIl8NManager::FollowsDevice() {
    // Without a getPreference there is no stored choice to find, which agrees with how Language()
    // treats that case.
    return !m_platform.getPreference || m_platform.getPreference(kLanguageKey, "").empty();
}

void XIl8NManager::FollowDevice() {
    // An empty preference is no choice, as an absent one.
    if (m_platform.setPreference) m_platform.setPreference(kLanguageKey, "");
    XFacade* facade = XFacade::Current();
    if (facade && facade->Controller()) facade->Controller()->SendEvent("OnChangeLanguage");
}

ELanguage XIl8NManager::LanguageByString(const std::string& text) {
    std::optional<ELanguage> parsed = engine::LanguageFromName(text);
    if (!parsed) {
        int number = 0;
        // std::from_chars takes no leading plus sign, so one is stepped over by hand and "+5"
        // reads as 5.
        const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
        const char* last = text.data() + text.size();
        auto [end, ec] = std::from_chars(first, last, number);
        // The whole text has to be the number: "5x" stops before the end and is refused, as is a
        // number too large for int. A number that belongs to no language is still cast, and the
        // support check below turns it into the default unless it was added.
        if (first != last && ec == std::errc() && end == last)
            parsed = static_cast<ELanguage>(number);
    }
    if (!parsed) {
        const std::string shown = XIl8N::Clip(text, 40);
        XLog::Error("language by string : {0} error : {1}", shown,
                    "'" + shown +
                        "' is neither a language name (names are case-sensitive, as in "
                        "English) nor a language number");
        return m_defaultLanguage;
    }
    if (!IsSupported(*parsed)) return m_defaultLanguage;
    return *parsed;
}

std::optional<std::string> XIl8NManager::Load(ELanguage language) {
    const std::string path = std::string("il8n/") + engine::LanguageName(language);
    // Cleared first, or the reason left by an earlier language's failure would be given for this
    // one.
    m_loadError.clear();
    std::optional<std::string> text =
        m_platform.loadText ? m_platform.loadText(path) : std::nullopt;
    if (!text) {
        // The resource loader's reason names the folders searched, or why the file would
        // not read ("Too many open files"): advice only where nothing is known.
        const std::string why =
            m_loadError.empty()
                ? "the text resource " + path + " is missing; add it under content/resources"
                : m_loadError;
        // The default language has no further table to fall back on, so its message announces
        // "<Error>" instead of a substitute.
        const std::string shown =
            language == m_defaultLanguage
                ? std::string("its texts show <Error>")
                : std::string("its texts are shown in ") + engine::LanguageName(m_defaultLanguage);
        XLog::Error("Load il8n {0} Error: {1}; {2}", engine::LanguageName(language), why, shown);
    }
    return text;
}

// Every table is read once: one that is missing or refused stays so for the run, and its
// problems are logged that once.
const XIl8N& XIl8NManager::GetIl8N(ELanguage language) {
    if (auto it = m_il8nMap.find(language); it != m_il8nMap.end()) return *it->second;
    const std::string source = std::string("il8n/") + engine::LanguageName(language) + ".txt";
    std::optional<std::string> text = Load(language);
    // A missing text is parsed as an empty one, so callers get a table either way and simply find
    // no keys. `text` has to outlive this call, since the parser is handed only a view of it.
    auto table = std::make_unique<XIl8N>(text ? *text : std::string_view{}, source);
    for (const std::string& problem : table->Problems()) XLog::Error("{0}", problem);
    // A key such a table lacks is most likely on a line that was left out, which was said.
    m_missing.emplace(language, !text || !table->Problems().empty());
    // The map holds pointers, so the returned reference stays good while other languages are
    // loaded, until Init clears the map.
    return *m_il8nMap.emplace(language, std::move(table)).first->second;
}

// A null `count` means that none was given, which is not the same as 0: a count of 0 still picks
// the form the plural rule assigns to it. Asked without a count, a table holding only
// "PiecesLeft[one]" and "PiecesLeft[other]" answers "PiecesLeft" with the latter.
std::optional<std::string> XIl8NManager::Pattern(ELanguage language, const std::string& key,
                                                 const int64_t* count) {
    const XIl8N& table = GetIl8N(language);
    std::optional<std::string> pattern =
        count ? table.PluralValueByKey(key, *count) : table.ValueByKey(key);
    // A key that has forms, asked for without a count, gives its general form.
    if (!pattern && !count) pattern = table.ValueByKey(key + "[other]");
    return pattern;
}

std::string XIl8NManager::Lookup(ELanguage language, const std::string& key, const int64_t* count,
                                 std::span<const engine::FormatArg> args) {
    try {
        std::optional<std::string> pattern = Pattern(language, key, count);
        if (pattern) {
            try {
                return engine::FormatArgs(*pattern, args);
            } catch (const std::exception& e) {
                // The default language has no other text to offer, so its formatting error goes on
                // to the outer handler and ends as "<Error>".
                if (language == m_defaultLanguage) throw;
                ReportOnce(language, key,
                           "il8n/" + std::string(engine::LanguageName(language)) + "'s text for '" +
                               XIl8N::Clip(key) + "' cannot be formatted (" +
                               XIl8N::Clip(e.what(), 200) + "); " +
                               engine::LanguageName(m_defaultLanguage) +
                               "'s is shown; mend it in that table");
            }
        } else if (language != m_defaultLanguage && !m_missing[language]) {
            // The Pattern call above has loaded the table, so its m_missing flag is already set.
            // One bad line is enough to raise that flag and keep this message back.
            ReportOnce(language, key,
                       "the key '" + XIl8N::Clip(key) + "' is not in il8n/" +
                           engine::LanguageName(language) + "; " +
                           engine::LanguageName(m_defaultLanguage) +
                           "'s text is shown; add it to that table");
        }
        // A key the language lacks, or a table that was refused, shows the default text.
        if (language != m_defaultLanguage) {
            // Also replaces a pattern that was found but could not be formatted. The count is
            // passed again because the default table picks the form by its own plural rule.
            pattern = Pattern(m_defaultLanguage, key, count);
            // From here on, errors name the default table and are remembered under the default
            // language.
            language = m_defaultLanguage;
        }
        if (!pattern) {
            throw XKeyNotFoundException("the key '" + XIl8N::Clip(key) + "' is not in il8n/" +
                                        engine::LanguageName(language) +
                                        "; add it to that table (and to every other language)");
        }
        return engine::FormatArgs(*pattern, args);
    } catch (const std::exception& e) {
        // A value may be megabytes long: the message keeps its start.
        ReportOnce(language, key, XIl8N::Clip(e.what(), 400));
        return "<Error>";
    }
}

void XIl8NManager::ReportOnce(ELanguage language, const std::string& key,
                              const std::string& message) {
    // The insertion succeeds only the first time for a language and key, so a different fault of
    // the same pair later in the run is not logged.
    if (m_reported.emplace(language, key).second)
        XLog::Error("Value By Key ({0}) Error : {1}", XIl8N::Clip(key), message);
}

std::string XIl8NManager::ValueByKeyArgs(const std::string& key,
                                         std::span<const engine::FormatArg> args) {
    ELanguage language = m_defaultLanguage;
    // Language() runs replaceable platform functions, which may throw; this keeps such a failure
    // from reaching the caller. It is logged at each call, since no language is known to remember
    // it under.
    try {
        language = Language();
    } catch (const std::exception& e) {
        XLog::Error("Value By Key ({0}) Error : {1}", XIl8N::Clip(key), XIl8N::Clip(e.what(), 400));
        return "<Error>";
    }
    return Lookup(language, key, nullptr, args);
}

std::string XIl8NManager::PluralByKeyArgs(const std::string& key, int64_t count,
                                          std::span<const engine::FormatArg> args) {
    // Here `count` only selects the form. PluralByKey has already put it first in `args`; whoever
    // calls this directly has to do the same for "{0}" to show it.
    return Lookup(Language(), key, &count, args);
}

std::string XIl8NManager::ValueByKeyIn(ELanguage language, const std::string& key) {
    // The support list is not consulted, so a language that was never added can still be shown
    // from its own table.
    return Lookup(language, key, nullptr, {});
}

std::string XIl8NManager::FontOf(ELanguage language) {
    // May load the table if this is its first use. Unlike texts, a missing font is not looked up
    // in the default language's table.
    return GetIl8N(language).Font();
}

}  // namespace Corvel
