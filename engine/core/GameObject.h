#pragma once
// A named node of the scene: an active flag, a Transform and its components.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class World;

class GameObject : public Object {
public:
    // A new empty object at the root of the current world.
    static GameObject& Create(std::string name);
    // The first live object active in the hierarchy with this name (roots first, then
    // depth first in sibling order), or nullptr.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    World& GetWorld() const { return *m_world; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    bool ActiveSelf() const { return m_activeSelf; }
    // Active itself and every ancestor active. Kept up to date by SetActive, SetParent and
    // object creation, so asking costs nothing however deep the object sits.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    bool IsStatic() const { return m_isStatic; }
    void SetStatic(bool isStatic) { m_isStatic = isStatic; }

    // Keeps the object (a root) alive when the world unloads its scene.
    void DontDestroyOnLoad() { m_survivesSceneLoad = true; }
    bool SurvivesSceneLoad() const { return m_survivesSceneLoad; }

    Transform& GetTransform() const { return *m_transform; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // For factories that make components by type name.
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its descendants in hierarchy order (parent first, children in
    // sibling order); inactive objects are skipped with their subtrees unless asked for.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Every component, destroyed ones included until the frame ends.
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    GameObject(World& world, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void CollectInChildren(bool includeInactive,
                           const std::function<void(Component&)>& visit) const;
    // Runs Awake/OnEnable or OnDisable on this subtree after its active-in-hierarchy changed.
    void PropagateActivation(bool active);
    // Works out ActiveInHierarchy again from the parent's, and for the subtree below
    // wherever it changed; runs no callbacks.
    void RefreshActiveInHierarchy();

    World* m_world;  // the world outlives its objects
    std::string m_name;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_isStatic = false;
    bool m_survivesSceneLoad = false;
    Transform* m_transform = nullptr;  // always m_components[0]
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace engine

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"

namespace engine {

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, [&out](Component& c) {
        if (auto* t = ComponentCast<T>(&c)) out.push_back(t);
    });
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine
