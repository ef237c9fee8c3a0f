/*
 * Turns boxed values into type names, text and formatter arguments. Names come from the run-time
 * type inside the std::any. Text starts at the function pointer stored when the value was built,
 * which leads to the helpers below for handles and lists; lists recurse through ToString.
 */
#include "framework/core/XValue.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "framework/core/IMessage.h"

namespace Corvel {

std::string ValueTypeName(const std::type_info& type) {
    // An empty std::any reports typeid(void) as its type.
    if (type == typeid(void)) return "null";
    if (type == typeid(bool)) return "bool";
    if (type == typeid(int32_t)) return "int";
    if (type == typeid(int64_t)) return "long";
    if (type == typeid(uint32_t)) return "uint";
    if (type == typeid(float)) return "float";
    if (type == typeid(double)) return "double";
    if (type == typeid(std::string)) return "string";
    if (type == typeid(XValues)) return "object[]";
    if (type == typeid(engine::Ref<engine::Object>)) return "engine object";
    if (type == typeid(std::shared_ptr<XObject>)) return "framework object";
    return engine::SimpleTypeName(type);
}

std::string XValue::TypeName() const {
    if (IsNull()) return "null";
    // A live handle is named by its target's real class; a destroyed one falls through to "engine
    // object".
    if (auto* ref = std::any_cast<engine::Ref<engine::Object>>(&m_value); ref && ref->IsValid())
        return engine::SimpleTypeName(typeid(*ref->Get()));
    // Dereferencing needs no null check, because the constructor stores nothing for a null
    // pointer.
    if (auto* shared = std::any_cast<std::shared_ptr<XObject>>(&m_value))
        return engine::SimpleTypeName(typeid(**shared));
    return ValueTypeName(m_value.type());
}

void XValue::ThrowCast(const std::string& wanted) const {
    throw XInvalidCastException(engine::Format(
        "Specified cast is not valid: the value is a {0} and was read as a {1}. Read it with "
        "the type it was stored with.",
        TypeName(), wanted));
}

engine::FormatArg XValue::ToFormatArg() const {
    if (IsNull()) return engine::FormatArg();
    const auto& t = m_value.type();
    if (t == typeid(bool)) return std::any_cast<bool>(m_value);
    // Integers widen within their own signedness: -1 stays -1, and a uint32 of 4294967295 stays
    // positive.
    if (t == typeid(int32_t)) return static_cast<int64_t>(std::any_cast<int32_t>(m_value));
    if (t == typeid(int64_t)) return std::any_cast<int64_t>(m_value);
    if (t == typeid(uint32_t)) return static_cast<uint64_t>(std::any_cast<uint32_t>(m_value));
    if (t == typeid(uint64_t)) return std::any_cast<uint64_t>(m_value);
    if (t == typeid(float)) return std::any_cast<float>(m_value);
    if (t == typeid(double)) return std::any_cast<double>(m_value);
    // Types not listed above, such as enums, handles and lists, reach the formatter as text.
    return ToString();
}

std::string ObjectText(const engine::Ref<engine::Object>& ref) {
    const engine::Object* target = ref.Get();
    if (!target) return "null";
    std::string type = engine::SimpleTypeName(typeid(*target));
    if (auto* go = dynamic_cast<const engine::GameObject*>(target))
        return go->Name() + " (" + type + ")";
    // A component is shown by its owner's name: an XInitPanel on the object "Menu" gives "Menu
    // (XInitPanel)".
    if (auto* c = dynamic_cast<const engine::Component*>(target))
        return c->GetGameObject().Name() + " (" + type + ")";
    return type;
}

std::string SharedObjectText(const std::shared_ptr<XObject>& object) {
    if (!object) return "null";
    if (auto* message = dynamic_cast<const IMessage*>(object.get())) return message->ToString();
    return engine::SimpleTypeName(typeid(*object));
}

std::string ValuesText(const XValues& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        // The separator precedes every element but the first: "a" and an empty value give "[a,
        // null]", no elements "[]".
        if (i) out += ", ";
        out += values[i].ToString();
    }
    return out + "]";
}

}  // namespace Corvel
