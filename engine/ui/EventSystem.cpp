/*
 * Enrols each enabled component with its world's UI system and withdraws it on disable, keeping no
 * state here.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/internal/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EventSystem);

void EventSystem::Reflect(TypeBuilder<EventSystem>&) {}

void EventSystem::OnEnable() {
    UISystem::Of(GetWorld()).Add(*this);
}
void EventSystem::OnDisable() {
    UISystem::Of(GetWorld()).Remove(*this);
}

}  // namespace engine
