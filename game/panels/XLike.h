#pragma once
// The like button: opens the game's store page in the system browser. A build that names
// no store page hides it: a press would open nothing, or an error page.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

class XLike : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLike>& type);

    // The store page of this build; empty when none is configured.
    static std::string StoreUrl();
    // Replaces the configured page for the rest of the run (empty: none).
    static void SetStoreUrl(std::string url);

    void Start() override;
    void OnClick();

private:
    engine::Ref<engine::Button> m_button;
};
