#pragma once
// Base of every behaviour attached to a GameObject.
//
// Lifecycle, in the order the world calls it:
//   Awake      once, inside AddComponent when the object is active in the hierarchy,
//              otherwise when the object first becomes active in the hierarchy.
//   OnEnable   right after Awake, and each time the component becomes enabled and active.
//   Start      once, at the beginning of the first frame step in which it is enabled and
//              active, before any Update of that step.
//   Update     every frame step while enabled and active.
//   LateUpdate every frame step after routines resumed and tweens moved.
//   OnDisable  when it stops being enabled and active (deactivation, disabling, destroy).
//   OnDestroy  at the end of the frame in which it (or its object) was destroyed, after
//              OnDisable; only for components that were awoken.
// Pause and focus notifications reach every live component, active or not.

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_owner; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, not destroyed, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Most components (every Transform, most UI pieces) have no per-frame work. The base
    // versions note that the component has none, and the frame then stops calling them
    // for it, so an override must not call them.
    virtual void Update() { m_noUpdate = true; }
    virtual void LateUpdate() { m_noLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // Runs the routine's first step now; later steps resume at frame boundaries.
    RoutineHandle StartRoutine(Routine routine);
    // Stops every routine of this component. Safe from inside one of them: that routine
    // ends at its next suspension point.
    void StopAllRoutines();
    void StopRoutine(const RoutineHandle& handle);

private:
    friend class GameObject;
    friend class World;

    GameObject* m_owner = nullptr;  // owner outlives its components
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enableDelivered = false;
    bool m_started = false;
    bool m_noUpdate = false;
    bool m_noLateUpdate = false;
};

}  // namespace engine

#include "engine/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return m_owner->GetComponent<T>();
}

// Asked for every component twice a frame: inline, and the liveness block (a pointer away)
// read last.
inline bool engine::Component::IsActiveAndEnabled() const {
    return m_enabled && m_owner->ActiveInHierarchy() && !IsDestroyed();
}
