#pragma once
// The language button of the settings group: opens the list of languages.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class XLanguageButton : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLanguageButton>& type);

    // Bound to the button.
    void OnOpen();
};
