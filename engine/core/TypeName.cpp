/*
 * Turns a run-time type into its bare class name by demangling and trimming it.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string SimpleTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments, then every namespace or enclosing class.
    if (auto angle = full.find('<'); angle != std::string::npos) full.erase(angle);
    // Template arguments had to go first, since they may hold colons too: a::B<c::D> becomes a::B,
    // then B.
    if (auto colons = full.rfind("::"); colons != std::string::npos) full.erase(0, colons + 2);
    return full;
}

}  // namespace engine
