#pragma once
// Reference tests and assertions usable on any object reference.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "framework/core/XException.h"
#include "framework/core/XValue.h"

namespace Corvel {

// One value as a formatter argument: numbers stay numbers, the rest prints as text.
template <class T>
engine::FormatArg ToFormatArg(const T& value) {
    if constexpr (std::is_same_v<T, XValue>)
        return value.ToFormatArg();
    else if constexpr (std::is_same_v<T, engine::FormatArg>)
        return value;
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                       std::is_convertible_v<const T&, std::string_view>)
        return engine::ToFormatArg(value);
    else
        return XValue(value).ToFormatArg();
}

class ObjectExtension {
public:
    ObjectExtension() = delete;

    // A plain reference test: a handle to a destroyed object is not null.
    template <class T>
    static bool IsNull(const engine::Ref<T>& self) {
        return self.IsNull();
    }
    template <class T>
    static bool IsNull(const T* self) {
        return self == nullptr;
    }
    template <class T>
    static bool IsNull(const std::shared_ptr<T>& self) {
        return self == nullptr;
    }
    static bool IsNull(const XValue& self) { return self.IsNull(); }

    // Throws XAssertException with msg's "{0}", "{1}", ... filled from args when the
    // condition is false. self only names who asserts.
    template <class Self, class... Args>
    static void Assert(const Self& /*self*/, bool condition, std::string_view msg,
                       const Args&... args) {
        if (condition) return;
        const std::vector<engine::FormatArg> values{Corvel::ToFormatArg(args)...};
        throw XAssertException(engine::FormatArgs(msg, values));
    }
};

}  // namespace Corvel
