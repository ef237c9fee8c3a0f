/*
 * Turns clicks into handler calls and shows a button's state as a tint. Pointer clicks and clicks
 * from code both go through Button::Click, which checks the state before ClickEvent::Invoke runs
 * the bound handlers and then the listeners. Bound methods are looked up by name in the
 * TypeRegistry twice: when a binding is read, so a bad name is reported early, and again at each
 * click. The tint is derived from the current state whenever ApplyTint runs, so changing a flag or
 * colour does not repaint by itself.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/internal/UISystem.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

void Button::Reflect(TypeBuilder<Button>& type) {
    type.Field("m_interactable", &Button::m_interactable)
        .Field("m_onClick", &Button::m_onClick)
        .Field("m_targetGraphic", &Button::m_targetGraphic)
        .Field("m_normalColor", &Button::m_normalColor)
        .Field("m_pressedColor", &Button::m_pressedColor)
        .Field("m_disabledColor", &Button::m_disabledColor);
}

namespace {

// Null means either that the component's type is not registered or that it has no method of that
// name.
const std::function<void(Component&)>* MethodOf(const Component& c, std::string_view method) {
    const TypeInfo* info = TypeRegistry::Instance().Find(c);
    return info ? info->FindMethod(method) : nullptr;
}

// Follows the same two cases as Invoke: a component must have the method itself, while for an
// object one live component with it is enough.
bool HasMethod(const Object& target, std::string_view method) {
    if (auto* c = dynamic_cast<const Component*>(&target)) return MethodOf(*c, method) != nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(&target)) {
        for (auto& c : go->Components())
            if (!c->IsDestroyed() && MethodOf(*c, method)) return true;
    }
    return false;
}

std::string Describe(const Object& target) {
    if (auto* c = dynamic_cast<const Component*>(&target)) {
        const TypeInfo* info = TypeRegistry::Instance().Find(*c);
        return (info ? info->name : std::string("component")) + " on \"" +
               c->GetGameObject().Name() + "\"";
    }
    if (auto* go = dynamic_cast<const GameObject*>(&target)) return "object \"" + go->Name() + "\"";
    return "an object";
}

}  // namespace

// Ids count up from 1 and are not reused, so removing with an old id does nothing rather than
// dropping a newer listener.
ClickEvent::ListenerId ClickEvent::AddListener(Listener listener) {
    const ListenerId id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void ClickEvent::RemoveListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void ClickEvent::Invoke(const Component* owner) {
    // Built before any handler runs, so the messages below do not touch owner, which a handler
    // might destroy.
    const std::string who =
        owner ? "the button on \"" + owner->GetGameObject().Name() + "\"" : "a button";
    // The loops walk copies because a handler may change either list, which would invalidate
    // iterators into the originals.
    const auto bindings = m_bindings;
    const auto listeners = m_listeners;
    for (const ButtonBinding& b : bindings) {
        Object* target = b.target.Get();
        if (!target) {
            Console::Error(who + ": the handler \"" + b.method + "\" is bound to " +
                           (b.target.IsNull() ? "nothing" : "an object that was destroyed") +
                           "; skipped");
            continue;
        }
        // A call that succeeds continues with the next binding, so reaching the error at the end
        // means nothing was called for this one.
        if (auto* c = dynamic_cast<Component*>(target)) {
            if (auto* call = MethodOf(*c, b.method)) {
                (*call)(*c);
                continue;
            }
        } else if (auto* go = dynamic_cast<GameObject*>(target)) {
            if (SendMessage(*go, b.method) > 0) continue;
        }
        Console::Error(who + ": " + Describe(*target) + " has no bindable method \"" + b.method +
                       "\" (register it with .Method in the type's Reflect); skipped");
    }
    for (const auto& [id, listener] : listeners) listener();
}

void ReadField(const Json& value, ButtonBinding& out, FieldReader& reader) {
    if (!value.is_object())
        reader.Fail(
            "a button handler is an object {\"target\": <reference>, \"method\": \"OnSomething\"}");
    for (auto& [key, member] : value.items())
        if (key != "target" && key != "method")
            reader.Fail("a button handler has no \"" + key +
                        "\"; it takes \"target\" and \"method\"");
    if (!value.contains("target") || !value.contains("method"))
        reader.Fail("a button handler needs both \"target\" and \"method\"");
    // The target has to be read before the method, because the method name is checked against the
    // object the target refers to.
    reader.PushPath("target");
    ReadField(value["target"], out.target, reader);
    if (!out.target) reader.Fail("a button handler needs a target object or component");
    reader.PopPath();
    reader.PushPath("method");
    ReadField(value["method"], out.method, reader);
    // Every object and component of the tree exists by the time fields are read.
    if (!HasMethod(*out.target, out.method))
        reader.Fail(Describe(*out.target) + " has no bindable method \"" + out.method +
                    "\" (register it with .Method in the type's Reflect)");
    reader.PopPath();
}

void WriteField(Json& out, const ButtonBinding& value, FieldWriter& writer) {
    out = Json::object();
    WriteField(out["target"], value.target, writer);
    out["method"] = value.method;
}

// The event is stored as its bindings alone; listeners added from code are neither written nor
// changed by reading.
void ReadField(const Json& value, ClickEvent& out, FieldReader& reader) {
    ReadField(value, out.Bindings(), reader);
}
void WriteField(Json& out, const ClickEvent& value, FieldWriter& writer) {
    WriteField(out, value.Bindings(), writer);
}

bool Button::IsInteractable() const {
    return m_interactable && CanvasGroup::AllowsInteraction(GetTransform());
}

// The fallback applies only when no target was set. If the one that was set has been destroyed,
// this returns null and does not switch to the object's own Graphic.
Graphic* Button::TargetGraphic() const {
    if (!m_targetGraphic.IsNull()) return m_targetGraphic.Get();
    return GetComponent<Graphic>();
}

// Disabled wins over pressed: a button switched off while held shows the disabled colour, and the
// pressed one again if switched back on before release.
glm::vec4 Button::CurrentTint() const {
    if (!IsInteractable()) return m_disabledColor;
    return m_pressed ? m_pressedColor : m_normalColor;
}

void Button::ApplyTint() {
    if (Graphic* g = TargetGraphic()) g->SetStateTint(CurrentTint());
}

// Checked here, not in the pointer handler, so a click from code obeys the same conditions.
void Button::Click() {
    if (IsActiveAndEnabled() && IsInteractable()) m_onClick.Invoke(this);
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) m_pressed = true;
}

// Clears without checking interactability, so a button switched off during a press does not stay
// pressed.
void Button::OnPointerUp(const PointerEventData&) {
    m_pressed = false;
}

void Button::OnEnable() {
    UISystem::Of(GetWorld()).Add(*this);
}

// No pointer-up may arrive once the button is disabled, so the press is dropped here. The tint
// goes back to white, or the graphic would keep the last state's colour.
void Button::OnDisable() {
    UISystem::Of(GetWorld()).Remove(*this);
    m_pressed = false;
    if (Graphic* g = TargetGraphic()) g->SetStateTint(glm::vec4(1.0f));
}

}  // namespace engine
