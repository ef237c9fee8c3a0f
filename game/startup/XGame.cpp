/*
 * Holds the list of supported languages and registers the framework's managers with the facade.
 * InitManager feeds that same list to the language manager, so a language added to it is also
 * registered as supported.
 */
#include "game/startup/XGame.h"

const std::vector<Corvel::ELanguage>& XGame::Languages() {
    using L = Corvel::ELanguage;
    // In the order the list of languages shows them; each has its table il8n/<name>.
    static const std::vector<L> languages = {
        L::English, L::German, L::French,  L::Spanish,           L::Portuguese,         L::Italian,
        L::Russian, L::Polish, L::Turkish, L::ChineseSimplified, L::ChineseTraditional, L::Japanese,
        L::Korean,
    };
    // The list is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return languages;
}

void XGame::InitManager() {
    auto& facade = Facade();
    facade.RegisterManager<Corvel::XUIManager>();
    auto* il8n = facade.RegisterManager<Corvel::XIl8NManager>();
    for (Corvel::ELanguage language : Languages()) il8n->AddSupport(language);
    facade.RegisterManager<Corvel::XPluginSDK>();
    facade.RegisterManager<Corvel::XStorageManager>();
    facade.RegisterManager<Corvel::XCacheManager>();
}
