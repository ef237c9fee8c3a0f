#pragma once
// Shows the current language's text for its key in the Text on its own object, before
// the first frame and again whenever "OnChangeLanguage" is sent. The Text is drawn in
// the language's font.
//
// A label given a count (SetCount) shows the key's plural form for that count, so the
// caption under "1" reads "piece left" and under "2" "pieces left". A label whose
// m_language names a language shows that language's text whatever the current one is
// (each language's own name in the list of languages).
//
// A label whose text holds a value only the code knows (the level number in "Level {0}")
// is marked m_valueByCode: it shows nothing until the code gives the value (SetValue),
// and then the key's text with the value as "{0}", in whatever language is current.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"
#include "framework/core/XEventSubscriptions.h"

namespace engine {
class GameObject;
}

namespace Corvel {

class XI18NLabel : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XI18NLabel>& type);

    void OnEnable() override;
    void Start() override;
    // The registration goes with the label, so a destroyed label is never called.
    void OnDestroy() override;

    void OnChangeLanguage(const XEventParams& params);

    const std::string& Key() const { return m_key; }
    // Shows the plural form for `count` from now on (the text is refreshed at once).
    void SetCount(int64_t count);
    std::optional<int64_t> Count() const { return m_count; }
    // Shows the key's text with `value` as "{0}" from now on (refreshed at once).
    void SetValue(int64_t value);
    std::optional<int64_t> Value() const { return m_value; }
    // Gives the label beside `text` the value; false when there is none, so the caller
    // sets the text itself.
    static bool SetValueOn(engine::Component& text, int64_t value);

    // Gives every label with `key` on `root` or below the count: a panel's captions
    // follow the number they stand under.
    static void SetCountUnder(engine::GameObject& root, const std::string& key, int64_t count);

    // Scene data.
    std::string m_key;
    std::string m_language;  // a language's name; empty for the current language
    bool m_valueByCode = false;

private:
    XEventSubscriptions m_events;
    std::optional<int64_t> m_count;
    std::optional<int64_t> m_value;
};

}  // namespace Corvel
