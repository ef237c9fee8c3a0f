#pragma once
// Registers the views placed in the scene, and hides them, when the scene loads.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "framework/ui/XView.h"

namespace Corvel {

class XUIRegister : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<XUIRegister>& type);

    // The pre-placed views, set by the scene data.
    std::vector<engine::Ref<XView>> m_views;

    void Awake() override;
};

}  // namespace Corvel
