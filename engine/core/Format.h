#pragma once
// Composite formatting: "{index[,alignment][:format]}" with "{{" and "}}" for braces.
//
//   Format("{0} of {1}", 3, 28)          -> "3 of 28"
//   Format("[{0,5}] [{0,-5}]", 42)       -> "[   42] [42   ]"
//   Format("{0:f2}", 3.14159)            -> "3.14"
//
// Numeric formats: F/f (fixed), D/d (integer digits), N/n (grouped), X/x (hex), E/e, G/g, P/p,
// each with an optional precision. Booleans print as "True"/"False", empty values as "".
// A placeholder with no argument, an unbalanced brace, an unknown format or an alignment
// wider than kMaxFormatAlignment either way throws FormatError.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The widest padding a placeholder's alignment may ask for, to the left or the right.
inline constexpr int64_t kMaxFormatAlignment = 1024;

using FormatArg = std::variant<std::monostate, bool, int64_t, uint64_t, double, float, std::string>;

template <class T>
FormatArg ToFormatArg(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return FormatArg(value);
    else if constexpr (std::is_same_v<T, float>)
        return FormatArg(value);
    else if constexpr (std::is_floating_point_v<T>)
        return FormatArg(static_cast<double>(value));
    else if constexpr (std::is_enum_v<T>)
        return FormatArg(static_cast<int64_t>(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return FormatArg(static_cast<int64_t>(value));
    else if constexpr (std::is_integral_v<T>)
        return FormatArg(static_cast<uint64_t>(value));
    else if constexpr (std::is_same_v<T, FormatArg>)
        return value;
    else if constexpr (std::is_same_v<T, std::nullptr_t>)
        return FormatArg();
    else
        return FormatArg(std::string(value));
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

// The text of one value with an optional format ("f2", "D3", ...), as a placeholder prints it.
std::string FormatValue(const FormatArg& value, std::string_view format = {});

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    const FormatArg list[] = {FormatArg(), ToFormatArg(args)...};
    return FormatArgs(format, std::span<const FormatArg>(list + 1, sizeof...(Args)));
}

}  // namespace engine
