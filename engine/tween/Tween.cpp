/*
 * Turns the static calls into work for the TweenSystem of the object's own world. MoveTo and
 * MoveFrom differ only in which end is the current position.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Transform.h"
#include "engine/tween/internal/TweenSystem.h"

namespace engine {

void Tween::MoveTo(GameObject& object, TweenArgs args) {
    glm::vec3 from = object.GetTransform().Position();
    // Copied out before args is moved into the call.
    glm::vec3 to = args.position;
    object.GetWorld().GetSystem<TweenSystem>().Move(object, from, to, std::move(args));
}

void Tween::MoveFrom(GameObject& object, TweenArgs args) {
    glm::vec3 from = args.position;
    glm::vec3 to = object.GetTransform().Position();
    object.GetWorld().GetSystem<TweenSystem>().Move(object, from, to, std::move(args));
}

void Tween::Stop(GameObject& object) {
    // Without a tween system in the world there is nothing to stop.
    if (auto* system = object.GetWorld().FindSystem<TweenSystem>()) system->Stop(object);
}

bool Tween::IsMoving(const GameObject& object) {
    auto* system = object.GetWorld().FindSystem<TweenSystem>();
    return system && system->IsMoving(object);
}

}  // namespace engine
