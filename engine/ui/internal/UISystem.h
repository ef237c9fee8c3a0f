#pragma once
// The UI of one world: it knows the canvases, event systems, buttons and animations,
// and each frame
//   - before anything moves (right after Input takes the frame's events, before physics,
//     updates, routines and tweens): dispatches the frame's pointer events (Input.h) to the
//     elements under them, so a handler acts on the world as the last presented frame
//     showed it, whatever the length of the step that follows;
//   - after routines: moves animations on;
//   - at render: lays the button tints on their graphics and, when the world keeps it
//     filled (it has a renderer, or a test reads it), fills the canvas draw list
//     (CanvasDrawList.h) with every layer in drawing order, those behind the 3D world
//     first (layers: Canvas.h), and the frame's immediate-mode labels last (ImmediateGui.h).
// Handlers run after hit-testing, outside any walk of the hierarchy, so they may change
// the hierarchy freely.

#include <glm/glm.hpp>
#include <map>
#include <vector>

#include "engine/app/Input.h"
#include "engine/core/World.h"
#include "engine/render/CanvasDrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Animation;
class Button;
class Canvas;
class EventSystem;

class UISystem : public WorldSystem {
public:
    explicit UISystem(World& world);
    static UISystem& Of(World& world) { return world.GetSystem<UISystem>(); }

    // After Input (-1000), before physics and tweens (-100).
    int Order() const override { return -950; }
    void BeforeUpdate(float deltaTime) override;
    void AfterRoutines(float deltaTime) override;
    void Render() override;

    // Registration, from the components' OnEnable / OnDisable.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void Add(EventSystem& system);
    void Remove(EventSystem& system);
    void Add(Button& button);
    void Remove(Button& button);
    void Add(Animation& animation);
    void Remove(Animation& animation);

    // The layers that draw now (root canvases and nested ones that override sorting), in
    // drawing order: back to front.
    std::vector<Canvas*> Layers() const;
    // Active root canvases in drawing order (back to front).
    std::vector<Canvas*> RootCanvases() const;
    bool HasActiveEventSystem() const;

    // The object of the front-most raycast-target graphic under the point, or nullptr;
    // layers are tried front to back.
    GameObject* Raycast(glm::vec2 screenPoint) const;
    // One pointer event, as the frame dispatch does it.
    void Dispatch(const PointerEvent& event);
    // Replaces the list's quads with every layer's, back to front, closing the run behind
    // the world after the layers of negative order; the labels follow the last layer.
    void FillDrawList(CanvasDrawList& list) const;

private:
    template <class T>
    static void Insert(std::vector<Ref<T>>& list, T& item) {
        Erase(list, item);
        list.emplace_back(&item);
    }
    template <class T>
    static void Erase(std::vector<Ref<T>>& list, T& item) {
        std::erase_if(list, [&](const Ref<T>& r) { return !r || r.Get() == &item; });
    }
    template <class T>
    static std::vector<T*> Live(const std::vector<Ref<T>>& list) {
        std::vector<T*> out;
        for (auto& r : list)
            if (T* t = r.Get()) out.push_back(t);
        return out;
    }

    void PointerDown(const PointerEvent& event);
    void PointerUp(const PointerEvent& event);

    struct Press {
        Ref<GameObject> clickTarget;
        Ref<GameObject> downTarget;
        Ref<GameObject> upTarget;
        glm::vec2 position{0.0f};
    };

    World& m_world;
    std::vector<Ref<Canvas>> m_canvases;
    std::vector<Ref<EventSystem>> m_eventSystems;
    std::vector<Ref<Button>> m_buttons;
    std::vector<Ref<Animation>> m_animations;
    std::map<int, Press> m_presses;  // by pointer id
};

}  // namespace engine
