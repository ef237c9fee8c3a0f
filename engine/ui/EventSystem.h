#pragma once
// The switch for UI input. The UI system dispatches pointer events only while at least
// one EventSystem component is enabled on an object active in the hierarchy; the scene
// keeps it on the object named "EventSystem", and deactivating that object turns every
// click and tap off. Presses in progress when it goes off are dropped (their release
// still reaches the pressed object, so pressed looks do not stick).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class EventSystem : public Component {
public:
    static void Reflect(TypeBuilder<EventSystem>& type);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
