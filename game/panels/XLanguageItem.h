#pragma once
// One row of the language list: the language's own name (an XI18NLabel that names the
// language) and a mark on the current one. Its button chooses the language. The row marked
// m_followsDevice instead gives the choice back to the device (its label says so in the
// current language).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "framework/il8n/XI18NLabel.h"
#include "framework/il8n/XIl8NManager.h"

class XLanguageItem : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLanguageItem>& type);

    // Scene data.
    engine::Ref<Corvel::XI18NLabel> m_label;  // shows the key "LanguageName"
    engine::Ref<engine::Graphic> m_mark;      // shown on the current language only
    bool m_followsDevice = false;

    void SetLanguage(Corvel::ELanguage language);
    Corvel::ELanguage Language() const { return m_language; }
    void SetCurrent(bool current);

    // Bound to the row's button: the player's choice.
    void OnSelect();

private:
    Corvel::ELanguage m_language = Corvel::ELanguage::English;
};
