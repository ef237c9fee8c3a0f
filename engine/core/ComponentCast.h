#pragma once
// dynamic_cast for components, answered from a table once a pair of types was seen.
//
// The C++ library's dynamic_cast compares type names as strings (this platform does not
// merge type information), and component lookups run it for every component of every
// object walked, every frame. A component's most-derived type fixes whether it is a T
// and where its T part sits relative to its Component part, so one real cast per pair of
// types answers every later cast of that pair. Each thread keeps its own table: worlds
// run on several threads side by side.

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;

namespace detail {

struct ComponentCastEntry {
    const std::type_info* type;  // the component's most-derived type
    std::ptrdiff_t offset;       // from its Component part to its T part
    bool isT;
};

template <class T>
std::vector<ComponentCastEntry>& ComponentCastTable() {
    thread_local std::vector<ComponentCastEntry> table;
    return table;
}

}  // namespace detail

// The component as a T, or nullptr when it is none (or there is no component).
template <class T, class C>
T* ComponentCast(C* component) {
    static_assert(std::is_base_of_v<Component, std::remove_const_t<C>>);
    using Base = std::conditional_t<std::is_const_v<C>, const Component, Component>;
    using Byte = std::conditional_t<std::is_const_v<C>, const char, char>;
    Base* base = component;
    if (!base) return nullptr;
    const std::type_info* type = &typeid(*base);
    auto& table = detail::ComponentCastTable<std::remove_const_t<T>>();
    for (const detail::ComponentCastEntry& e : table) {
        if (e.type != type) continue;
        return e.isT ? reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + e.offset) : nullptr;
    }
    T* cast = dynamic_cast<T*>(base);
    const auto* from = reinterpret_cast<const char*>(base);
    table.push_back({type, cast ? reinterpret_cast<const char*>(cast) - from : 0, cast != nullptr});
    return cast;
}

}  // namespace engine
