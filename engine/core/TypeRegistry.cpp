/*
 * Keeps descriptions of component types and finds them by name or std::type_index. A type names
 * its base by index, and the base is looked up at each use, so a derived type may be registered
 * first. Field and method searches climb that chain, which lets SendMessage reach inherited
 * methods.
 */
#include "engine/core/TypeRegistry.h"

#include <stdexcept>

#include "engine/core/GameObject.h"

namespace engine {

const TypeInfo* TypeInfo::Base() const {
    return base ? TypeRegistry::Instance().Find(*base) : nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    // Base fields come first. A name declared again in a derived type is listed twice, whereas
    // FindField returns the derived one.
    if (const TypeInfo* b = Base()) out = b->AllFields();
    for (const FieldInfo& f : fields) out.push_back(&f);
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    const TypeInfo* b = Base();
    return b ? b->FindField(field) : nullptr;
}

const std::function<void(Component&)>* TypeInfo::FindMethod(std::string_view method) const {
    // Own methods are tried first, so an entry here hides one of the same name in a base.
    if (auto it = methods.find(method); it != methods.end()) return &it->second;
    const TypeInfo* b = Base();
    return b ? b->FindMethod(method) : nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    if (m_byName.count(name))
        throw std::logic_error("component type \"" + name + "\" is registered twice");
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    // m_byName owns the TypeInfo on the heap, which keeps this pointer and the returned reference
    // valid as the maps grow.
    m_byType[type] = &ref;
    m_byName.emplace(std::move(name), std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, info] : m_byName) out.push_back(name);
    return out;
}

int SendMessage(GameObject& target, std::string_view method) {
    int called = 0;
    // Works on a copy of the list, so components added by a called method do not disturb the loop
    // and are not called.
    auto components = target.GetComponents<Component>();
    for (Component* c : components) {
        // A method called earlier in the loop may have destroyed this one.
        if (c->IsDestroyed()) continue;
        const TypeInfo* info = TypeRegistry::Instance().Find(*c);
        if (!info) continue;
        if (auto* m = info->FindMethod(method)) {
            (*m)(*c);
            ++called;
        }
    }
    return called;
}

}  // namespace engine
