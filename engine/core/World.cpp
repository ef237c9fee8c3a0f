/*
 * Owns the objects, components and systems of a world and drives them through its frames.
 * CreateObject links a new transform under a parent or the roots, and Register files components in
 * the lists that Step walks. Destroy only marks and queues, so pointers held by a running walk
 * stay valid; FlushDestroyed later delivers the callbacks and frees. The thread-local s_current
 * tells which world a thread works on: a new world or a ThreadScope replaces it and puts the
 * former one back at its end.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "engine/core/Console.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

const TraceEvent kQuit("quit");
// One current world per thread, so tools can play several levels side by side.
thread_local World* s_current = nullptr;

// Depth first, parent before children. ActiveSelf is enough here, because the descent starts at
// the roots and stops at an inactive object, which hides everything beneath it.
GameObject* FindIn(const Transform& t, std::string_view name) {
    const GameObject& go = t.GetGameObject();
    if (go.IsDestroyed() || !go.ActiveSelf()) return nullptr;
    if (go.Name() == name) return const_cast<GameObject*>(&go);
    for (int i = 0; i < t.ChildCount(); ++i)
        if (GameObject* hit = FindIn(t.GetChild(i), name)) return hit;
    return nullptr;
}

GameObject* FindAnyIn(const Transform& t, std::string_view name) {
    if (t.IsDestroyed()) return nullptr;
    if (t.GetGameObject().Name() == name) return &t.GetGameObject();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (GameObject* hit = FindAnyIn(t.GetChild(i), name)) return hit;
    return nullptr;
}

// Each phase walks a snapshot: a system created during a phase joins from the next one on,
// and the sorted insertion cannot make the walk skip another system.
template <class Call>
void WalkSystems(const std::vector<std::unique_ptr<WorldSystem>>& systems, Call call) {
    std::vector<WorldSystem*> snapshot;
    snapshot.reserve(systems.size());
    for (const auto& sys : systems) snapshot.push_back(sys.get());
    for (WorldSystem* sys : snapshot) call(*sys);
}
}  // namespace

void World::RequestQuit() {
    if (!m_quitRequested) kQuit.Emit();
    m_quitRequested = true;
}

World::World()
    : m_routines(std::make_unique<RoutineScheduler>(
          m_time, [](const std::string& message) { Console::Error(message); })),
      m_previous(s_current) {
    s_current = this;
}

World::~World() {
    m_tearingDown = true;
    m_routines->StopEverything();
    for (Transform* root : std::vector<Transform*>(m_roots)) Destroy(root->GetGameObject());
    // Flushed while the scheduler and systems still exist, since OnDisable and OnDestroy may use
    // them, as Rigidbody::OnDisable does.
    FlushDestroyed();
    m_routines.reset();
    m_systems.clear();
    s_current = m_previous;
}

World& World::Current() {
    if (!s_current)
        throw std::logic_error("no engine::World exists; create one before using the engine");
    return *s_current;
}

World::ThreadScope::ThreadScope(World& world) : m_previous(std::exchange(s_current, &world)) {}

World::ThreadScope::~ThreadScope() {
    s_current = m_previous;
}

bool World::HasCurrent() {
    return s_current != nullptr;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
    if (parent && parent->IsDestroyed())
        throw std::logic_error("cannot create \"" + name + "\" under a destroyed parent");
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& go = *object;
    m_objects.emplace(&go, std::move(object));
    auto transform = std::make_unique<Transform>();
    go.m_transform = transform.get();
    transform->m_owner = &go;
    if (parent) {
        parent->CheckNotWalked("CreateObject");
        transform->m_parent = parent;
        parent->m_children.push_back(transform.get());
        go.m_activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
    } else {
        m_roots.push_back(transform.get());
    }
    go.Attach(std::move(transform));
    return go;
}

GameObject* World::Find(std::string_view name) const {
    for (Transform* root : m_roots)
        if (GameObject* hit = FindIn(*root, name)) return hit;
    return nullptr;
}

GameObject* World::FindPath(std::string_view path) const {
    const size_t slash = path.find('/');
    GameObject* at = nullptr;
    for (Transform* root : m_roots)
        if (!at) at = FindAnyIn(*root, path.substr(0, slash));
    // For "StartPanel/StartButton", slash is 10 and next is npos, so the substring from 11 is
    // clamped to the rest and the loop ends. A path without a slash skips the loop altogether.
    for (size_t start = slash; at && start != std::string_view::npos;) {
        const size_t next = path.find('/', start + 1);
        Transform* child = at->GetTransform().FindChild(path.substr(start + 1, next - start - 1));
        at = child ? &child->GetGameObject() : nullptr;
        start = next;
    }
    return at;
}

void World::Register(Component& component) {
    m_components.push_back(&component);
    // A type not seen yet counts as 0 and joins both lists. With the value 1 it joins only
    // m_lateUpdating, with 3 neither.
    const auto known = m_typesWithout.find(typeid(component));
    const uint8_t without = known == m_typesWithout.end() ? 0 : known->second;
    if (!(without & kNoUpdate)) m_updating.push_back(&component);
    if (!(without & kNoLateUpdate)) m_lateUpdating.push_back(&component);
}

void World::QueueStart(Component& component) {
    if (!component.m_started) m_pendingStart.emplace_back(&component);
}

void World::RunStarts() {
    // A component that is not due yet is queued again when it becomes enabled and active
    // (SetEnabled, activation), so the list is emptied each frame.
    for (size_t i = 0; i < m_pendingStart.size(); ++i) {
        // A component destroyed meanwhile or queued twice is skipped. The flag is set before
        // Start, so queueing it again from there adds nothing; others queued there are reached by
        // this same loop.
        Component* c = m_pendingStart[i].Get();
        if (!c || c->m_started || !c->IsActiveAndEnabled()) continue;
        c->m_started = true;
        c->Start();
    }
    m_pendingStart.clear();
}

void World::MarkDestroyed(GameObject& object) {
    object.MarkDestroyed();
    for (auto& c : object.m_components) {
        m_routines->StopAll(c.get());
        c->MarkDestroyed();
    }
    for (Transform* child : object.m_transform->m_children) MarkDestroyed(child->GetGameObject());
}

// Only the topmost object is queued; its descendants are marked now and reached through the
// hierarchy later. A second call finds the mark and returns, so the object is not queued twice.
void World::Destroy(GameObject& object) {
    if (object.IsDestroyed()) return;
    MarkDestroyed(object);
    m_destroyedObjects.push_back(&object);
}

void World::Destroy(Component& component) {
    if (component.IsDestroyed()) return;
    // Marking, finishing and freeing all reach the children through m_transform, so an object must
    // keep its transform until it is freed.
    if (&component == component.m_owner->m_transform) {
        throw std::logic_error("the Transform of \"" + component.m_owner->Name() +
                               "\" cannot be destroyed on its own; destroy the object instead");
    }
    m_routines->StopAll(&component);
    component.MarkDestroyed();
    m_destroyedComponents.push_back(&component);
}

// Delivers the callbacks without freeing: the object's own come before its descendants', and
// OnDisable goes only to components whose enabling was delivered.
void World::FinishDestroy(GameObject& object) {
    for (auto& c : object.m_components) {
        if (c->m_enableDelivered) {
            c->m_enableDelivered = false;
            c->OnDisable();
        }
        if (c->m_awoken) c->OnDestroy();
    }
    for (Transform* child : std::vector<Transform*>(object.m_transform->m_children))
        FinishDestroy(child->GetGameObject());
}

// Works bottom up, so a parent outlives its descendants. Each call clears only its own object's
// child list, after walking it; the reference is dead once m_objects erases the entry.
void World::FreeObject(GameObject& object) {
    for (Transform* child : object.m_transform->m_children) {
        child->m_parent = nullptr;  // unlinked here; freed below
        FreeObject(child->GetGameObject());
    }
    object.m_transform->m_children.clear();
    m_objects.erase(&object);
}

void World::CompactComponents() {
    auto destroyed = [](Component* c) { return c->IsDestroyed(); };
    std::erase_if(m_components, destroyed);
    std::erase_if(m_updating, destroyed);
    std::erase_if(m_lateUpdating, destroyed);
}

void World::RunUpdates(std::vector<Component*>& list, void (Component::*call)(),
                       bool Component::*none, uint8_t noneBit) {
    // Components added during the walk get their first call next frame, after Start.
    bool found = false;
    // The size is fixed up front and the list is indexed, because the calls may append to it and
    // move its storage. Within Step nothing is freed meanwhile, as FlushDestroyed holds back.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (!c->m_started || !c->IsActiveAndEnabled()) continue;
        (c->*call)();
        // Read after the call, so a type is found out on the first component actually called. The
        // bit stays in m_typesWithout, and Register keeps later components of that type off the
        // list.
        if (!(c->*none)) continue;
        uint8_t& without = m_typesWithout[typeid(*c)];
        if (!(without & noneBit)) {
            without |= noneBit;
            found = true;
        }
    }
    // Whether a type overrides the call is the same for all its components: those not yet
    // started or active leave the list too.
    if (found) {
        std::erase_if(list, [&](Component* c) {
            const auto known = m_typesWithout.find(typeid(*c));
            return known != m_typesWithout.end() && (known->second & noneBit);
        });
    }
}

void World::FlushDestroyed() {
    // Freeing compacts the component list; inside a walk of it that waits for the frame's end.
    if (m_walkDepth > 0) return;
    // Callbacks may destroy more, which lands in the emptied member lists and gets another round.
    while (!m_destroyedObjects.empty() || !m_destroyedComponents.empty()) {
        auto components = std::exchange(m_destroyedComponents, {});
        auto objects = std::exchange(m_destroyedObjects, {});
        // Has to come before anything is freed, since it reads IsDestroyed through the listed
        // pointers.
        CompactComponents();
        for (Component* c : components) {
            if (c->m_enableDelivered) {
                c->m_enableDelivered = false;
                c->OnDisable();
            }
            if (c->m_awoken) c->OnDestroy();
        }
        for (GameObject* o : objects) FinishDestroy(*o);
        // Done before the objects go, because a component's owner may be among them and m_owner is
        // read here.
        for (Component* c : components) {
            auto& list = c->m_owner->m_components;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        for (GameObject* o : objects) {
            Transform& t = *o->m_transform;
            // Fetched while m_parent is still set, as the parent decides which list this is.
            auto& siblings = t.SiblingList();
            std::erase(siblings, &t);
            t.m_parent = nullptr;
            FreeObject(*o);
        }
    }
}

void World::UnloadScene() {
    for (Transform* root : std::vector<Transform*>(m_roots))
        if (!root->GetGameObject().SurvivesSceneLoad()) Destroy(root->GetGameObject());
}

void World::Step(float deltaTime) {
    m_time.BeginFrame(deltaTime);
    // What the time allows this frame (nothing while held): every phase steps by it.
    deltaTime = m_time.DeltaTime();
    RunStarts();
    {
        // Lowers the depth even when a phase throws. The scope must close before the last line, or
        // FlushDestroyed would return without freeing.
        struct WalkScope {
            int& depth;
            ~WalkScope() { --depth; }
        } walk{++m_walkDepth};
        WalkSystems(m_systems, [&](WorldSystem& sys) { sys.BeforeUpdate(deltaTime); });
        RunUpdates(m_updating, &Component::Update, &Component::m_noUpdate, kNoUpdate);
        m_routines->ResumeDue();
        WalkSystems(m_systems, [&](WorldSystem& sys) { sys.AfterRoutines(deltaTime); });
        RunUpdates(m_lateUpdating, &Component::LateUpdate, &Component::m_noLateUpdate,
                   kNoLateUpdate);
        WalkSystems(m_systems, [](WorldSystem& sys) { sys.Render(); });
    }
    FlushDestroyed();
}

void World::SendApplicationPause(bool paused) {
    for (size_t i = 0, n = m_components.size(); i < n; ++i)
        if (!m_components[i]->IsDestroyed()) m_components[i]->OnApplicationPause(paused);
}

void World::SendApplicationFocus(bool focused) {
    for (size_t i = 0, n = m_components.size(); i < n; ++i)
        if (!m_components[i]->IsDestroyed()) m_components[i]->OnApplicationFocus(focused);
}

size_t World::NextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void World::AddSystem(size_t slot, std::unique_ptr<WorldSystem> system) {
    WorldSystem* raw = system.get();
    // A newcomer goes behind systems of equal order: with orders 0, 0, 5 a new 0 becomes the
    // third.
    auto at = std::upper_bound(
        m_systems.begin(), m_systems.end(), raw->Order(),
        [](int order, const std::unique_ptr<WorldSystem>& s) { return order < s->Order(); });
    m_systems.insert(at, std::move(system));
    // Slots are numbered across the process, so a world may have gaps: slot 3 in an empty list
    // makes four entries, the first three nullptr.
    if (slot >= m_systemsBySlot.size()) m_systemsBySlot.resize(slot + 1, nullptr);
    m_systemsBySlot[slot] = raw;
}

}  // namespace engine
