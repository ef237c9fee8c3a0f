#pragma once
// Simple class names of types: "XUIManager", never "Corvel::XUIManager".

#include <string>
#include <typeinfo>

namespace engine {

// The unqualified class name of a run-time type (namespaces and template arguments removed).
std::string SimpleTypeName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
    static const std::string name = SimpleTypeName(typeid(T));
    return name;
}

}  // namespace engine
