/*
 * Translates between ELanguage values and their text names through one constant table whose
 * positions are the enum's integer values. LanguageName reads the table by position;
 * LanguageFromName searches it from the front and casts the index it finds back to the enum.
 * Neither keeps any state, so they can be called in any order.
 */
#include "engine/app/Language.h"

namespace engine {

namespace {
// Entry i must be the name of the ELanguage with value i: German is 15 and its name stands at
// index 15. Two names swapped would still compile and mislabel both languages. One name too few
// would leave a null pointer at the end, which the comparison in LanguageFromName must not meet.
constexpr const char* kNames[kLanguageCount] = {"Afrikaans",
                                                "Arabic",
                                                "Basque",
                                                "Belarusian",
                                                "Bulgarian",
                                                "Catalan",
                                                "Chinese",
                                                "Czech",
                                                "Danish",
                                                "Dutch",
                                                "English",
                                                "Estonian",
                                                "Faroese",
                                                "Finnish",
                                                "French",
                                                "German",
                                                "Greek",
                                                "Hebrew",
                                                "Hungarian",
                                                "Icelandic",
                                                "Indonesian",
                                                "Italian",
                                                "Japanese",
                                                "Korean",
                                                "Latvian",
                                                "Lithuanian",
                                                "Norwegian",
                                                "Polish",
                                                "Portuguese",
                                                "Romanian",
                                                "Russian",
                                                "SerboCroatian",
                                                "Slovak",
                                                "Slovenian",
                                                "Spanish",
                                                "Swedish",
                                                "Thai",
                                                "Turkish",
                                                "Ukrainian",
                                                "Vietnamese",
                                                "ChineseSimplified",
                                                "ChineseTraditional",
                                                "Unknown"};
}  // namespace

const char* LanguageName(ELanguage language) {
    int i = static_cast<int>(language);
    // A number cast to the enum from outside its range, such as -1 or 43, gets "Unknown" instead
    // of a read past the table.
    return i >= 0 && i < kLanguageCount ? kNames[i] : "Unknown";
}

std::optional<ELanguage> LanguageFromName(std::string_view name) {
    // "Unknown" is in the table too, so that name gives ELanguage::Unknown, while an empty or
    // unlisted name gives nothing.
    for (int i = 0; i < kLanguageCount; ++i)
        if (name == kNames[i]) return static_cast<ELanguage>(i);
    return std::nullopt;
}

}  // namespace engine
