/*
 * Turns pointer events into handler calls and the canvas tree into quads, using the same
 * placements for both. Each layer's start supplies its placement, scale and inherited group
 * values; the hit walk and the draw walk descend from there, deriving a child's placement from its
 * parent's and leaving nested layers to their own turn. Layers are drawn in sorted order and
 * hit-tested in reverse, so what is painted last is hit first. A press is remembered by pointer id
 * until its release, which consumes the record and decides whether a click happened.
 */
#include "engine/ui/internal/UISystem.h"

#include <algorithm>
#include <optional>

#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

namespace {

// Looks at the object's own flag only: both walks return at the first hidden object, so they never
// get below one.
bool Visible(const GameObject& go) {
    return !go.IsDestroyed() && go.ActiveSelf();
}

template <class H>
bool HasHandler(const GameObject& go) {
    for (auto& c : go.Components())
        if (c->IsActiveAndEnabled() && ComponentCast<H>(c.get())) return true;
    return false;
}

// The nearest object from `hit` up (itself first) with an active H.
template <class H>
GameObject* HandlerFor(GameObject* hit) {
    // A press usually lands on a leaf graphic. With a label inside a button, the label is hit and
    // the walk climbs to the button's object, which has the click handler.
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
        if (HasHandler<H>(t->GetGameObject())) return &t->GetGameObject();
    return nullptr;
}

// Calls every active H on the object; the list is taken first, so handlers may add or
// remove components.
template <class H, class F>
void Deliver(GameObject& target, F&& call) {
    std::vector<Ref<Component>> handlers;
    for (auto& c : target.Components())
        if (c->IsActiveAndEnabled() && ComponentCast<H>(c.get())) handlers.emplace_back(c.get());
    // Checked again just before each call, because an earlier handler may have destroyed or
    // disabled a later one.
    for (auto& ref : handlers)
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled()) call(*ComponentCast<H>(c));
}

// Returns the front-most hittable object of this subtree, or nullptr so that the caller goes on to
// what lies behind it.
GameObject* HitNode(const Transform& t, const UIPlacement& placement, glm::vec2 point) {
    GameObject& go = t.GetGameObject();
    if (!Visible(go)) return nullptr;
    bool hittable = false;
    for (auto& c : go.Components()) {
        if (c->IsDestroyed() || !c->IsEnabled()) continue;
        // Gives up the whole subtree, children included, even if a raycast-target graphic was
        // already found on this object.
        if (auto* g = ComponentCast<const CanvasGroup>(c.get()); g && !g->BlocksRaycasts())
            return nullptr;
        if (auto* g = ComponentCast<const Graphic>(c.get()); g && g->RaycastTarget())
            hittable = true;
    }
    // Front to back: later siblings first, children before their parent.
    for (int i = t.ChildCount() - 1; i >= 0; --i) {
        const Transform& child = t.GetChild(i);
        if (Canvas::StartsOwnLayer(child)) continue;  // hit as its own layer
        // Children are tried before the parent's own rectangle is tested, so a child that sticks
        // out of its parent can still be hit there.
        if (GameObject* hit = HitNode(child, PlaceChild(placement, child), point)) return hit;
    }
    // Contains() counts the edges, so a zero-size rectangle would still accept the one point it
    // sits on; empty ones are ruled out here.
    if (!hittable || placement.rect.size.x <= 0.0f || placement.rect.size.y <= 0.0f) return nullptr;
    glm::vec2 local;
    return ScreenToPlacement(placement, point, local) && placement.rect.Contains(local) ? &go
                                                                                        : nullptr;
}

// The alpha is passed by value, so a group's factor reaches its own object and descendants but not
// its siblings: a 0.5 group inside another 0.5 group draws at 0.25.
void DrawNode(const Transform& t, const UIPlacement& placement, float alpha, float scale,
              CanvasDrawList& list) {
    const GameObject& go = t.GetGameObject();
    if (!Visible(go)) return;
    for (auto& c : go.Components())
        if (auto* g = ComponentCast<const CanvasGroup>(c.get());
            g && g->IsEnabled() && !g->IsDestroyed())
            alpha *= g->Alpha();
    if (alpha <= 0.0f) return;
    // A second pass over the components, so the group alpha is complete before any quad is added,
    // whatever order the components are in.
    for (auto& c : go.Components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g && g->IsEnabled() && !g->IsDestroyed())
            g->AppendQuads({placement, alpha, scale}, list);
    t.ForEachChild([&](const Transform& child) {
        if (Canvas::StartsOwnLayer(child)) return;  // drawn as its own layer
        DrawNode(child, PlaceChild(placement, child), alpha, scale, list);
    });
}

// Where a layer's walk starts: its placement, and what the tree above it hands down.
struct LayerStart {
    UIPlacement placement;
    float alpha = 1.0f;          // the group alphas above the layer's object
    bool blocksRaycasts = true;  // false: a group above lets pointers pass the layer
    float scale = 1.0f;          // the root canvas's, which lays the whole tree out
};

std::optional<LayerStart> StartOf(const Canvas& layer) {
    LayerStart start;
    const Transform& t = layer.GetTransform();
    if (layer.IsRootCanvas()) {
        start.placement = layer.RootPlacement();
        start.scale = layer.ScaleFactor();
        return start;
    }
    auto placement = PlacementOf(t);
    if (!placement) return std::nullopt;
    start.placement = *placement;
    start.scale = layer.RootCanvas().ScaleFactor();
    // Starts at the parent because DrawNode and HitNode apply the layer object's own groups.
    // Counting them here too would turn an alpha of 0.5 into 0.25.
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        for (auto& c : p->GetGameObject().Components())
            if (auto* g = ComponentCast<const CanvasGroup>(c.get());
                g && g->IsEnabled() && !g->IsDestroyed()) {
                start.alpha *= g->Alpha();
                if (!g->BlocksRaycasts()) start.blocksRaycasts = false;
            }
    return start;
}

}  // namespace

UISystem::UISystem(World& world) : m_world(world) {
    // Made now rather than on first use inside a frame phase, where a new system would
    // shift the others that the phase is walking.
    world.GetSystem<Screen>();
    world.GetSystem<CanvasDrawList>();
}

void UISystem::Add(Canvas& canvas) {
    Insert(m_canvases, canvas);
}
void UISystem::Remove(Canvas& canvas) {
    Erase(m_canvases, canvas);
}
void UISystem::Add(EventSystem& system) {
    Insert(m_eventSystems, system);
}
void UISystem::Remove(EventSystem& system) {
    Erase(m_eventSystems, system);
}
void UISystem::Add(Button& button) {
    Insert(m_buttons, button);
}
void UISystem::Remove(Button& button) {
    Erase(m_buttons, button);
}
void UISystem::Add(Animation& animation) {
    Insert(m_animations, animation);
}
void UISystem::Remove(Animation& animation) {
    Erase(m_animations, animation);
}

std::vector<Canvas*> UISystem::Layers() const {
    std::vector<Canvas*> out;
    for (Canvas* c : Live(m_canvases))
        if (c->IsLayer()) out.push_back(c);
    // The sort is stable, so equal orders stay in registration order, and a canvas registered
    // again moves in front of its equals. A, B and C with orders 0, -1 and 0 come out as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : Live(m_canvases))
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

bool UISystem::HasActiveEventSystem() const {
    for (EventSystem* e : Live(m_eventSystems))
        if (e->IsActiveAndEnabled()) return true;
    return false;
}

GameObject* UISystem::Raycast(glm::vec2 screenPoint) const {
    const auto layers = Layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const auto start = StartOf(**it);
        // A layer under a non-blocking group is passed over whole, and the point goes on to the
        // layer behind.
        if (!start || !start->blocksRaycasts) continue;
        if (GameObject* hit = HitNode((*it)->GetTransform(), start->placement, screenPoint))
            return hit;
    }
    return nullptr;
}

void UISystem::BeforeUpdate(float /*deltaTime*/) {
    if (Input* input = m_world.FindSystem<Input>()) {
        // A list of its own, so handlers can affect the input without disturbing this loop.
        const std::vector<PointerEvent> events = input->Events();
        for (const PointerEvent& e : events) Dispatch(e);
    }
}

void UISystem::AfterRoutines(float deltaTime) {
    // Iterates over a copy, since advancing an animation may register or remove others; one added
    // meanwhile first moves in the next frame.
    const auto animations = m_animations;
    for (const Ref<Animation>& ref : animations)
        if (Animation* a = ref.Get(); a && a->IsActiveAndEnabled()) a->Advance(deltaTime);
}

void UISystem::Render() {
    const auto buttons = m_buttons;
    // Tints go on before the list is filled, so this frame's quads already carry them.
    for (const Ref<Button>& ref : buttons)
        if (Button* b = ref.Get()) b->ApplyTint();
    // With no renderer and no reader the quads would go nowhere.
    if (CanvasDrawList& list = m_world.GetSystem<CanvasDrawList>(); list.IsKeptFilled())
        FillDrawList(list);
}

void UISystem::FillDrawList(CanvasDrawList& list) const {
    list.BeginFrame();
    bool behind = true;
    for (Canvas* layer : Layers()) {
        // The layers arrive sorted, so the first non-negative order ends the run behind the world:
        // with orders -2, -1, 0 and 5 it closes once, just before the 0. This comes before the
        // alpha test, so a fully transparent layer closes it too.
        if (behind && layer->SortingOrder() >= 0) {
            list.EndBehind();
            behind = false;
        }
        if (const auto start = StartOf(*layer); start && start->alpha > 0.0f)
            DrawNode(layer->GetTransform(), start->placement, start->alpha, start->scale, list);
    }
    // Reached when there are no layers or all have negative orders; each fill thus closes the run
    // exactly once.
    if (behind) list.EndBehind();
    // Labels go over every layer.
    if (ImmediateGui* gui = m_world.FindSystem<ImmediateGui>()) {
        list.BeginOverlay();
        const Screen* screen = m_world.FindSystem<Screen>();
        gui->AppendQuads(list, screen ? screen->Height() : 0);
    }
}

void UISystem::Dispatch(const PointerEvent& event) {
    switch (event.kind) {
        case PointerEvent::Kind::Down:
            PointerDown(event);
            break;
        case PointerEvent::Kind::Up:
            PointerUp(event);
            break;
        case PointerEvent::Kind::Move:
            break;
    }
}

void UISystem::PointerDown(const PointerEvent& event) {
    // A press whose release never came (a lost window focus) ends before the new one.
    if (m_presses.count(event.pointerId)) {
        PointerEvent release = event;
        release.kind = PointerEvent::Kind::Up;
        PointerUp(release);
    }
    // Tested after the stale press has ended, so that press gets its release even with no event
    // system active.
    if (!HasActiveEventSystem()) return;
    GameObject* hit = Raycast(event.position);
    Press press;
    press.position = event.position;
    // The three targets are looked up separately and may be different objects up the same parent
    // chain. With no hit all are null, and the press is still recorded.
    press.clickTarget = Ref<GameObject>(HandlerFor<PointerClickHandler>(hit));
    press.downTarget = Ref<GameObject>(HandlerFor<PointerDownHandler>(hit));
    press.upTarget = Ref<GameObject>(HandlerFor<PointerUpHandler>(hit));
    // Stored before any handler runs and before the interaction test, so a nested release finds
    // it.
    m_presses[event.pointerId] = press;
    GameObject* down = press.downTarget.Get();
    if (!down || !CanvasGroup::AllowsInteraction(down->GetTransform())) return;
    PointerEventData data;
    data.position = data.pressPosition = event.position;
    data.pointerId = event.pointerId;
    data.pointerPress = press.downTarget;
    Deliver<PointerDownHandler>(*down, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
}

void UISystem::PointerUp(const PointerEvent& event) {
    auto it = m_presses.find(event.pointerId);
    if (it == m_presses.end()) return;
    // Copied and erased before the handlers run, since one of them may dispatch events that change
    // the map.
    const Press press = it->second;
    m_presses.erase(it);
    PointerEventData data;
    data.position = event.position;
    data.pressPosition = press.position;
    data.pointerId = event.pointerId;
    data.pointerPress = press.downTarget ? press.downTarget : press.clickTarget;
    // The release goes to the object chosen at the press, wherever the pointer is now.
    if (GameObject* up = press.upTarget.Get())
        Deliver<PointerUpHandler>(*up, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    if (!HasActiveEventSystem()) return;
    GameObject* clicked = press.clickTarget.Get();
    // Hit-tested after the up handlers, so their changes count. Pressing a button's icon and
    // releasing on its label resolves to the same object and clicks; releasing elsewhere does not.
    if (!clicked || HandlerFor<PointerClickHandler>(Raycast(event.position)) != clicked) return;
    if (!CanvasGroup::AllowsInteraction(clicked->GetTransform())) return;
    Deliver<PointerClickHandler>(*clicked, [&](PointerClickHandler& h) { h.OnPointerClick(data); });
}

}  // namespace engine
