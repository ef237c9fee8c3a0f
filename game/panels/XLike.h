#pragma once
// The like button: opens the game's store page in the system browser.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"

class XLike : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XLike>& type);

    // The store page of this build.
    static std::string StoreUrl();

    void Start() override;
    void OnClick();

private:
    engine::Ref<engine::Button> m_button;
};
