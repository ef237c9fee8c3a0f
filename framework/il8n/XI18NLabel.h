#pragma once
// Shows the current language's text for its key in the Text on its own object, before
// the first frame and again whenever "OnChangeLanguage" is sent.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/XEventParams.h"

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

    // Scene data.
    std::string m_key;

private:
    bool m_registered = false;
};

}  // namespace Corvel
