#pragma once
// Run-time type table of components: the name, a parameterless factory, the data fields
// that templates set, and the no-argument methods that data can bind (button handlers,
// tween completions).
//
// A component opts in next to its class:
//
//   // XMap.h
//   class XMap : public engine::Component {
//   public:
//       static void Reflect(engine::TypeBuilder<XMap>& type);
//       ...
//   };
//   // XMap.cpp
//   ENGINE_REGISTER_COMPONENT(XMap);
//   void XMap::Reflect(engine::TypeBuilder<XMap>& type) {
//       type.Field("m_appearTime", &XMap::m_appearTime)
//           .Method("OnMoveEnd", &XMap::OnMoveEnd);
//   }
//
// A derived component names its registered base with .Base<XView>() and inherits its
// fields and methods. Field types are those ReadField/WriteField know (FieldCodec.h).
//
// A reference the component cannot work without is declared with .Required instead of
// .Field, saying what it must point at; a template that leaves it empty (a missing
// reference, an empty list) is refused as it loads, naming the file and the component's
// JSON path, so the component's code never meets it empty in a loaded scene:
//
//       type.Required("m_hand", &XIntro::m_hand, "the hand picture's object");

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeName.h"

namespace engine {

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, FieldReader&)> read;
    std::function<void(const Component&, Json&, FieldWriter&)> write;
    // Required fields only: what the field must be set to, and whether it is.
    std::string setTo;
    std::function<bool(const Component&)> isSet;
    bool Required() const { return static_cast<bool>(isSet); }
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::optional<std::type_index> base;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::map<std::string, std::function<void(Component&)>, std::less<>> methods;

    // Own fields after the base's, so a template's order of reading is base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view field) const;
    const std::function<void(Component&)>* FindMethod(std::string_view method) const;
    const TypeInfo* Base() const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();

    TypeInfo& Add(std::string name, std::type_index type);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* Find(const Component& component) const { return Find(typeid(component)); }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> m_byName;
    std::map<std::type_index, TypeInfo*> m_byType;
};

// Calls the method bound under this name on every live component of the object that
// has one; returns how many were called.
int SendMessage(GameObject& target, std::string_view method);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info.base = std::type_index(typeid(B));
        return *this;
    }

    template <class F, class Owner>
    TypeBuilder& Field(std::string name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        m_info.fields.push_back(
            FieldInfo{std::move(name),
                      [member](Component& c, const Json& value, FieldReader& reader) {
                          ReadField(value, static_cast<T&>(c).*member, reader);
                      },
                      [member](const Component& c, Json& out, FieldWriter& writer) {
                          WriteField(out, static_cast<const T&>(c).*member, writer);
                      },
                      {},
                      {}});
        return *this;
    }

    // A field that must be set for the component to work; `what` completes "set it to ...".
    template <class F, class Owner>
    TypeBuilder& Required(std::string name, F Owner::*member, std::string what) {
        Field(std::move(name), member);
        FieldInfo& field = m_info.fields.back();
        field.setTo = std::move(what);
        field.isSet = [member](const Component& c) {
            const F& value = static_cast<const T&>(c).*member;
            if constexpr (requires { value.empty(); })
                return !value.empty();
            else
                return static_cast<bool>(value);
        };
        return *this;
    }

    template <class Owner>
    TypeBuilder& Method(std::string name, void (Owner::*method)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        m_info.methods[std::move(name)] = [method](Component& c) {
            (static_cast<T&>(c).*method)();
        };
        return *this;
    }

private:
    TypeInfo& m_info;
};

template <class T>
bool RegisterComponentType(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = TypeRegistry::Instance().Add(std::move(name), typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
    return true;
}

}  // namespace engine

#define ENGINE_REGISTER_CONCAT_(a, b) a##b
#define ENGINE_REGISTER_NAME_(line) ENGINE_REGISTER_CONCAT_(engine_registered_component_, line)
// Registers T under its simple class name (namespaces dropped).
#define ENGINE_REGISTER_COMPONENT(T)                                     \
    [[maybe_unused]] static const bool ENGINE_REGISTER_NAME_(__LINE__) = \
        ::engine::RegisterComponentType<T>(::engine::TypeName<T>())
