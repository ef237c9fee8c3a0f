#pragma once
// The world: every live object, its time and randomness, its routines and its systems,
// and the frame step that drives them.
//
// One frame step (Step):
//   1. time advances by the step;
//   2. Start runs for components that are due;
//   3. systems' BeforeUpdate (physics steps and their contact callbacks);
//   4. Update of every started, enabled and active component, in creation order;
//   5. routines whose wait is over resume, in start order;
//   6. systems' AfterRoutines (tweens, animations, audio, UI input);
//   7. LateUpdate of components;
//   8. systems' Render;
//   9. objects and components destroyed during the frame get OnDisable and OnDestroy and
//      are freed.
//
// One world is current at a time on each thread (the newest one made there); static
// helpers (GameObject::Find, Time::Current, ...) use it. Tests make their own world on
// the stack; tools may run one world per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/routine/RoutineScheduler.h"

namespace engine {

// A world-wide service stepped with the frame: physics, tweens, rendering, audio, ...
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Lower runs first within each phase.
    virtual int Order() const { return 0; }
    virtual void BeforeUpdate(float /*deltaTime*/) {}
    virtual void AfterRoutines(float /*deltaTime*/) {}
    virtual void Render() {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // Makes a world the calling thread's current one while the scope lives: a world made
    // on one thread and worked on by another for a while (a scene loading beside the making
    // of the window) is current where it is worked on, one thread at a time.
    class ThreadScope {
    public:
        explicit ThreadScope(World& world);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        World* m_previous;
    };

    Time& GetTime() { return m_time; }
    const Time& GetTime() const { return m_time; }
    Random& GetRandom() { return m_random; }
    RoutineScheduler& Routines() { return *m_routines; }

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject* Find(std::string_view name) const;
    // "StartPanel/StartButton": the first object named StartPanel anywhere, active or not,
    // then its child StartButton; nullptr when a step has no such object. For tools and
    // tests that name what a scene holds, unlike Find, which sees active objects only.
    GameObject* FindPath(std::string_view path) const;

    // Marks the object and its descendants destroyed at once (handles read empty, Find
    // skips them, routines stop); OnDisable/OnDestroy and freeing come at the frame's end.
    void Destroy(GameObject& object);
    // Destroys one component the same way. The Transform goes only with its object.
    void Destroy(Component& component);
    // Runs the end-of-frame destruction now (the frame step does it by itself).
    void FlushDestroyed();
    // Destroys every root that does not survive scene loads.
    void UnloadScene();

    void Step(float deltaTime);

    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);

    const std::vector<Transform*>& Roots() const { return m_roots; }

    template <class S>
    S& GetSystem() {
        if (S* found = FindSystem<S>()) return *found;
        auto system = std::make_unique<S>(*this);
        S& ref = *system;
        AddSystem(SystemSlot<S>(), std::move(system));
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        const size_t slot = SystemSlot<S>();
        return slot < m_systemsBySlot.size() ? static_cast<S*>(m_systemsBySlot[slot]) : nullptr;
    }

    // The loop ends after the frame that asked (the trace says "quit" on that frame).
    void RequestQuit();
    bool QuitRequested() const { return m_quitRequested; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // Systems are looked up many times a frame: by a small number per system type, handed
    // out at its first lookup in the process, rather than by hashing its type's name.
    static size_t NextSystemSlot();
    template <class S>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    void AddSystem(size_t slot, std::unique_ptr<WorldSystem> system);
    void Register(Component& component);
    void QueueStart(Component& component);
    void RunStarts();
    void MarkDestroyed(GameObject& object);
    void FinishDestroy(GameObject& object);
    void FreeObject(GameObject& object);
    void CompactComponents();
    // Calls Update (or LateUpdate) of the started, active components on the list, then
    // drops those found to have none, with every other component of their types.
    void RunUpdates(std::vector<Component*>& list, void (Component::*call)(), bool Component::*none,
                    uint8_t noneBit);

    Time m_time;
    Random m_random;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> m_objects;
    std::vector<Transform*> m_roots;
    // Every component in creation order; destroyed ones are removed when freed.
    std::vector<Component*> m_components;
    // The same, less those found to have no Update or LateUpdate: the frame walks only
    // these.
    std::vector<Component*> m_updating;
    std::vector<Component*> m_lateUpdating;
    // Component types seen to have no Update (kNoUpdate) or LateUpdate (kNoLateUpdate): new
    // components of these types join neither list.
    static constexpr uint8_t kNoUpdate = 1, kNoLateUpdate = 2;
    std::unordered_map<std::type_index, uint8_t> m_typesWithout;
    std::vector<Ref<Component>> m_pendingStart;
    std::vector<GameObject*> m_destroyedObjects;
    std::vector<Component*> m_destroyedComponents;
    std::vector<std::unique_ptr<WorldSystem>> m_systems;
    std::vector<WorldSystem*> m_systemsBySlot;  // nullptr where the world has no such system
    World* m_previous = nullptr;
    bool m_quitRequested = false;
    int m_walkDepth = 0;
    bool m_tearingDown = false;
};

inline void Destroy(GameObject& object) {
    object.GetWorld().Destroy(object);
}
inline void Destroy(Component& component) {
    component.GetWorld().Destroy(component);
}

}  // namespace engine
