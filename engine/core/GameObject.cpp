/*
 * Carries scene nodes through activation changes and hands their components the matching
 * callbacks. SetActive first refreshes the cached hierarchy flags of the subtree, then
 * PropagateActivation walks it to deliver Awake, OnEnable or OnDisable, while Attach makes the
 * calls at once for a component added to an active object. Flags on each component record what it
 * has received, so the walk skips calls already made. Callbacks may destroy or toggle objects,
 * which is why state is read again after them.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/World.h"

namespace engine {

GameObject& GameObject::Create(std::string name) {
    return World::Current().CreateObject(std::move(name));
}

GameObject* GameObject::Find(std::string_view name) {
    return World::Current().Find(name);
}

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveInHierarchy() {
    // Reads the parent's cached flag instead of climbing to the root, so the parent must be
    // current first; the recursion runs top-down for that reason.
    const Transform* parent = m_transform->Parent();
    const bool active = m_activeSelf && (!parent || parent->GetGameObject().m_activeInHierarchy);
    if (active == m_activeInHierarchy) return;
    m_activeInHierarchy = active;
    // An object whose state stays the same keeps its subtree's as well.
    for (Transform* child : m_transform->m_children)
        child->GetGameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    bool parentActive =
        !m_transform->Parent() || m_transform->Parent()->GetGameObject().ActiveInHierarchy();
    m_activeSelf = active;
    // The whole subtree reads its new state before the first callback runs.
    RefreshActiveInHierarchy();
    if (IsDestroyed()) return;
    // Under an inactive parent the object is inactive in the hierarchy before and after, so no
    // callback is due. It gets them once the ancestor is activated, as that walk enters children
    // whose own flag is set.
    if (parentActive) PropagateActivation(active);
}

void GameObject::PropagateActivation(bool active) {
    if (IsDestroyed()) return;
    // Components added by a callback during the walk got their calls from AddComponent.
    size_t count = m_components.size();
    // An index survives a callback's AddComponent reallocating the vector, where an iterator would
    // not. The reference `c` stays good too, since the vector holds pointers.
    for (size_t i = 0; i < count; ++i) {
        Component& c = *m_components[i];
        if (c.IsDestroyed()) continue;
        if (active) {
            if (!c.m_awoken) {
                c.m_awoken = true;
                c.Awake();
            }
            // Also one woken earlier and deactivated before its first frame: it starts now.
            if (!c.IsDestroyed() && c.m_enabled && !c.m_started) m_world->QueueStart(c);
            // Awake may have destroyed, disabled or deactivated the component. The delivered flag
            // is set before the call, so a walk started from inside OnEnable does not deliver it
            // twice.
            if (!c.IsDestroyed() && c.m_enabled && !c.m_enableDelivered && ActiveInHierarchy()) {
                c.m_enableDelivered = true;
                c.OnEnable();
            }
        } else {
            m_world->Routines().StopAll(&c);
            // A component that never got OnEnable gets no OnDisable either.
            if (c.m_enableDelivered) {
                c.m_enableDelivered = false;
                c.OnDisable();
            }
        }
    }
    // A callback above may have flipped this object back; its own call then handled the subtree.
    if (ActiveInHierarchy() != active) return;
    m_transform->ForEachChild([active](Transform& child) {
        if (child.GetGameObject().m_activeSelf) child.GetGameObject().PropagateActivation(active);
    });
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    if (IsDestroyed())
        throw std::logic_error("AddComponent on destroyed object \"" + m_name + "\"");
    Component& c = *component;
    // Owner, list entry and registration are in place before Awake, so Awake can already reach its
    // object and be found by GetComponent.
    c.m_owner = this;
    m_components.push_back(std::move(component));
    m_world->Register(c);
    if (ActiveInHierarchy()) {
        c.m_awoken = true;
        c.Awake();
        if (c.IsDestroyed()) return;
        if (c.m_enabled) {
            m_world->QueueStart(c);
            c.m_enableDelivered = true;
            c.OnEnable();
        }
    }
}

void GameObject::CollectInChildren(bool includeInactive,
                                   const std::function<void(Component&)>& visit) const {
    if (IsDestroyed() || (!includeInactive && !ActiveInHierarchy())) return;
    for (auto& c : m_components)
        if (!c->IsDestroyed()) visit(*c);
    m_transform->ForEachChild([&](Transform& child) {
        const GameObject& go = child.GetGameObject();
        if (includeInactive || go.m_activeSelf) go.CollectInChildren(includeInactive, visit);
    });
}

}  // namespace engine
