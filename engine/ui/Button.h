#pragma once
// A clickable element: click listeners added from code and handlers bound by name from
// scene data, a colour tint on its target graphic for the normal, pressed and disabled
// looks, and an interactable flag.
//
// A button that is not interactable (itself, or through a CanvasGroup above it) takes
// no clicks, and it still covers what lies behind it: a click on a disabled button is
// lost rather than passed on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// A handler bound by name: a method registered with TypeBuilder::Method, called on the
// target component, or on every component of the target object that has it.
struct ButtonBinding {
    Ref<Object> target;
    std::string method;
};

class ClickEvent {
public:
    using Listener = std::function<void()>;
    using ListenerId = uint64_t;

    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);
    // Removes the listeners added from code; the bound handlers stay.
    void RemoveAllListeners() { m_listeners.clear(); }

    std::vector<ButtonBinding>& Bindings() { return m_bindings; }
    const std::vector<ButtonBinding>& Bindings() const { return m_bindings; }
    int ListenerCount() const { return static_cast<int>(m_listeners.size()); }

    // Bound handlers in order, then listeners in the order they were added. Listeners
    // added or removed by a listener take effect from the next invocation. A binding
    // whose target is gone or lacks the method is reported on the console, naming
    // `owner`, and skipped.
    void Invoke(const Component* owner);

private:
    std::vector<ButtonBinding> m_bindings;
    std::vector<std::pair<ListenerId, Listener>> m_listeners;
    ListenerId m_nextId = 1;
};

// Scene data: a binding is {"target": <reference>, "method": "OnClickStart"}; the event
// is an array of bindings. Reading checks that the target has the method.
void ReadField(const Json& value, ButtonBinding& out, FieldReader& reader);
void WriteField(Json& out, const ButtonBinding& value, FieldWriter& writer);
void ReadField(const Json& value, ClickEvent& out, FieldReader& reader);
void WriteField(Json& out, const ClickEvent& value, FieldWriter& writer);

class Button : public Component,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
public:
    static void Reflect(TypeBuilder<Button>& type);

    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool interactable) { m_interactable = interactable; }
    // Interactable itself, and no CanvasGroup above turns interaction off.
    bool IsInteractable() const;
    bool IsPressed() const { return m_pressed; }

    ClickEvent& OnClick() { return m_onClick; }

    // The graphic that shows the state; the Graphic on this object unless set.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { m_targetGraphic = Ref<Graphic>(graphic); }
    glm::vec4 NormalColor() const { return m_normalColor; }
    glm::vec4 PressedColor() const { return m_pressedColor; }
    glm::vec4 DisabledColor() const { return m_disabledColor; }
    void SetColors(glm::vec4 normal, glm::vec4 pressed, glm::vec4 disabled) {
        m_normalColor = normal, m_pressedColor = pressed, m_disabledColor = disabled;
    }
    // The tint the current state calls for, and laying it on the target graphic (the
    // UI system does this every frame before drawing).
    glm::vec4 CurrentTint() const;
    void ApplyTint();

    // A click from code: what a pointer click does, nothing when not interactable.
    void Click();

    void OnPointerClick(const PointerEventData& eventData) override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_interactable = true;
    ClickEvent m_onClick;
    Ref<Graphic> m_targetGraphic;
    glm::vec4 m_normalColor{1.0f};
    glm::vec4 m_pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 m_disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    bool m_pressed = false;
};

}  // namespace engine
