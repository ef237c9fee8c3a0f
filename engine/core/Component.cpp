/*
 * Reaches the world through the owning object, turns changes of the enabled flag into paired
 * OnEnable and OnDisable calls, and hands routines to the world with this component as their
 * owner.
 */
#include "engine/core/Component.h"

#include "engine/core/World.h"

namespace engine {

Transform& Component::GetTransform() const {
    return m_owner->GetTransform();
}

World& Component::GetWorld() const {
    return m_owner->GetWorld();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (IsDestroyed() || !m_awoken || !m_owner->ActiveInHierarchy()) return;
    if (enabled && !m_enableDelivered) {
        if (!m_started) GetWorld().QueueStart(*this);
        // Set before the callback, so an OnEnable that calls SetEnabled(false) finds the enable
        // delivered and gets its matching OnDisable.
        m_enableDelivered = true;
        OnEnable();
    } else if (!enabled && m_enableDelivered) {
        m_enableDelivered = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A destroyed component's routines were stopped with it; a new one never runs.
    if (IsDestroyed()) return RoutineHandle();
    return GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() {
    GetWorld().Routines().StopAll(this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    GetWorld().Routines().Stop(handle);
}

}  // namespace engine
