#pragma once
// The device-language list the platform reports. A language's name is its text form
// everywhere: resource paths ("il8n/German") and the stored preference.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ELanguage : int {
    Afrikaans = 0,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Unknown
};

inline constexpr int kLanguageCount = static_cast<int>(ELanguage::Unknown) + 1;

// "German" for ELanguage::German.
const char* LanguageName(ELanguage language);
// The language with exactly this name (case-sensitive), or nothing.
std::optional<ELanguage> LanguageFromName(std::string_view name);

}  // namespace engine
