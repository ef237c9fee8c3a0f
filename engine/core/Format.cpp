/*
 * Turns argument values into text and fills them into composite format strings. FormatArgs scans
 * the string, splits each placeholder into index, alignment and format, and asks FormatValue for
 * the text, which it then pads. FormatValue answers for empty values, strings and booleans itself,
 * sends numbers with a format to Numeric and gives other numbers their default text, for floating
 * point the shortest that reads back. Malformed input ends in a FormatError, so no partial result
 * is returned.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// The shortest text that reads back as the same value, in fixed or scientific form,
// whichever is shorter (fixed on a tie): what std::to_chars gives without a precision.
// Written out with printf because not every standard library we build with has the
// floating-point to_chars.
std::string Shortest(double v, bool isFloat) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // The correctly rounded p-digit form is the closest one, so the first precision whose
    // text reads back gives the fewest digits.
    const int maxPrecision = isFloat ? 8 : 16;
    // %e with p prints p + 1 significant digits, so the limits are 9 for a float and 17 for a
    // double, enough for every finite value to read back. A float is parsed with strtof: 0.1f
    // stops at p = 0 with "1e-01", though widened to a double it is about 0.10000000149.
    for (int p = 0; p <= maxPrecision; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p, v);
        bool same = isFloat ? std::strtof(buf, nullptr) == static_cast<float>(v)
                            : std::strtod(buf, nullptr) == v;
        if (same) break;
    }
    // buf: [-]d[.ddd]e(+|-)XX
    std::string text(buf);
    bool negative = text[0] == '-';
    size_t e = text.find('e');
    std::string mantissa = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int n = static_cast<int>(digits.size());

    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number prints all its digits exactly (as "%.0f" would), not the shortest
        // digits padded with zeros: the same length, so the choice of form is unchanged.
        char whole[400];
        // The largest double has 309 digits, which fit the buffer.
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        fixed = whole;
    } else if (exponent >= 0) {
        // 1234.5 has the digits 12345 and exponent 3, so the point goes after 4 digits.
        const size_t point = static_cast<size_t>(exponent) + 1;
        fixed = digits.substr(0, point) + "." + digits.substr(point);
    } else {
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    char exponentText[16];  // room for any int exponent
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    // Exponents read as 1E+20, as in the usual composite form.
    std::string scientific =
        digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : std::string()) + exponentText;
    // 0.00012 and 1.2E-04 both take 7 characters, so the fixed form wins. 100000 becomes 1E+05, 5
    // characters against 6.
    std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + shorter : shorter;
}

std::string Group(std::string digits) {
    // digits: optional '-', integer part, optional fraction.
    size_t start = digits[0] == '-' ? 1 : 0;
    size_t end = digits.find('.');
    if (end == std::string::npos) end = digits.size();
    // Works leftwards, so an insertion never shifts the positions still to come: 1234567.89 gets
    // commas at 4 and then 1, giving 1,234,567.89. Stopping at start keeps a comma from following
    // the sign, as in -123,456.
    for (ptrdiff_t i = static_cast<ptrdiff_t>(end) - 3; i > static_cast<ptrdiff_t>(start); i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

bool IsIntegral(const FormatArg& v) {
    return std::holds_alternative<int64_t>(v) || std::holds_alternative<uint64_t>(v);
}

// Integers beyond 2^53 may be rounded here, so D, X and a bare G work on the integer itself.
double AsDouble(const FormatArg& v) {
    if (auto* p = std::get_if<int64_t>(&v)) return static_cast<double>(*p);
    if (auto* p = std::get_if<uint64_t>(&v)) return static_cast<double>(*p);
    if (auto* p = std::get_if<double>(&v)) return *p;
    if (auto* p = std::get_if<float>(&v)) return *p;
    return 0.0;
}

std::string Fixed(double v, int precision) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    std::string s = buf;
    // Rounding can leave a minus sign on zero: -0.001 with 2 decimals prints as -0.00, which
    // becomes 0.00.
    if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos))
        s.erase(0, 1);
    return s;
}

std::string Numeric(const FormatArg& value, std::string_view format) {
    // format must not be empty; FormatValue calls this only when it has one.
    char kind = format[0];
    int precision = -1;
    if (format.size() > 1) {
        auto digits = format.substr(1);
        int p = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), p);
        // Text left over after the number is refused, and the limit of 99 keeps even the largest
        // double within the fixed buffers.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || p > 99)
            throw FormatError("unknown format \"" + std::string(format) + "\"");
        precision = p;
    }
    double d = AsDouble(value);
    switch (kind) {
        case 'F':
        case 'f':
            return Fixed(d, precision < 0 ? 2 : precision);
        case 'N':
        case 'n':
            return Group(Fixed(d, precision < 0 ? 2 : precision));
        case 'P':
        case 'p':
            // The value is a fraction: 0.256 gives 25.60 %.
            return Group(Fixed(d * 100.0, precision < 0 ? 2 : precision)) + " %";
        case 'E':
        case 'e': {
            char buf[512];
            std::snprintf(buf, sizeof buf, kind == 'E' ? "%.*E" : "%.*e",
                          precision < 0 ? 6 : precision, d);
            // Three exponent digits, as in the usual composite form: 1.000000E+003.
            std::string s = buf;
            // printf writes at least two exponent digits. e + 2 skips the letter and the sign, so
            // 1500 with E1 goes from 1.5E+03 to 1.5E+003.
            auto e = s.find_first_of("Ee");
            std::string exp = s.substr(e + 2);
            while (exp.size() < 3) exp.insert(0, "0");
            return s.substr(0, e + 2) + exp;
        }
        case 'D':
        case 'd':
        case 'X':
        case 'x': {
            if (!IsIntegral(value))
                throw FormatError("format \"" + std::string(format) + "\" needs an integer");
            bool hex = kind == 'X' || kind == 'x';
            std::string digits;
            bool negative = false;
            if (auto* p = std::get_if<int64_t>(&value)) {
                if (hex) {
                    char buf[32];
                    // A negative value prints as its 64-bit two's complement: -1 with X gives
                    // FFFFFFFFFFFFFFFF.
                    std::snprintf(buf, sizeof buf, kind == 'X' ? "%llX" : "%llx",
                                  static_cast<unsigned long long>(*p));
                    digits = buf;
                } else {
                    negative = *p < 0;
                    // Negated as unsigned because the smallest int64_t has no positive
                    // counterpart; its magnitude 2^63 still fits.
                    uint64_t magnitude =
                        negative ? 0 - static_cast<uint64_t>(*p) : static_cast<uint64_t>(*p);
                    digits = std::to_string(magnitude);
                }
            } else {
                uint64_t u = std::get<uint64_t>(value);
                char buf[32];
                std::snprintf(buf, sizeof buf, hex ? (kind == 'X' ? "%llX" : "%llx") : "%llu",
                              static_cast<unsigned long long>(u));
                digits = buf;
            }
            // The precision counts digits only, and the sign is added afterwards: -5 with D3 gives
            // -005.
            while (precision > 0 && static_cast<int>(digits.size()) < precision)
                digits.insert(0, "0");
            return negative ? "-" + digits : digits;
        }
        case 'G':
        case 'g':
            // G without a precision, or with 0, gives the default text. With one it rounds to that
            // many significant digits: 123456 with G3 gives 1.23E+05.
            if (precision <= 0)
                return IsIntegral(value) ? FormatValue(value)
                                         : Shortest(d, std::holds_alternative<float>(value));
            {
                char buf[512];
                std::snprintf(buf, sizeof buf, "%.*G", precision, d);
                return buf;
            }
    }
    throw FormatError("unknown format \"" + std::string(format) + "\"");
}

}  // namespace

std::string FormatValue(const FormatArg& value, std::string_view format) {
    // Empty values, strings and booleans ignore the format, even one that Numeric would refuse.
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    if (auto* b = std::get_if<bool>(&value)) return *b ? "True" : "False";
    if (!format.empty()) return Numeric(value, format);
    if (auto* p = std::get_if<int64_t>(&value)) return std::to_string(*p);
    if (auto* p = std::get_if<uint64_t>(&value)) return std::to_string(*p);
    if (auto* p = std::get_if<float>(&value)) return Shortest(*p, true);
    // std::get throws for any other type, so an alternative added to FormatArg needs its own line
    // above.
    return Shortest(std::get<double>(value), false);
}

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            // Doubled braces are literals, so {{0}} comes out as {0} and takes no argument.
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatError("unbalanced '}' at " + std::to_string(i) + " in \"" +
                              std::string(format) + "\"");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The placeholder ends at the first }, so a format part cannot contain one. {0,8:F1}
        // splits into format F1, alignment 8 and index 0; for 3.14159 it gives 3.1 after five
        // spaces.
        size_t close = format.find('}', i);
        if (close == std::string_view::npos)
            throw FormatError("unbalanced '{' at " + std::to_string(i) + " in \"" +
                              std::string(format) + "\"");
        std::string_view spec = format.substr(i + 1, close - i - 1);
        std::string_view fmt;
        // The format is cut off first so that a comma inside it is not taken for an alignment.
        if (auto colon = spec.find(':'); colon != std::string_view::npos) {
            fmt = spec.substr(colon + 1);
            spec = spec.substr(0, colon);
        }
        int64_t alignment = 0;
        if (auto comma = spec.find(','); comma != std::string_view::npos) {
            auto a = spec.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            auto [ptr, ec] = std::from_chars(a.data(), a.data() + a.size(), alignment);
            if (ec != std::errc() || ptr != a.data() + a.size())
                throw FormatError("bad alignment in \"{" +
                                  std::string(format.substr(i + 1, close - i - 1)) + "}\"");
            // A width read from the text could ask for any amount of padding.
            if (alignment > kMaxFormatAlignment || alignment < -kMaxFormatAlignment)
                throw FormatError("alignment in \"{" +
                                  std::string(format.substr(i + 1, close - i - 1)) +
                                  "}\" is wider than the " + std::to_string(kMaxFormatAlignment) +
                                  " characters a placeholder may pad to");
            spec = spec.substr(0, comma);
        }
        while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
        size_t index = 0;
        // An unsigned parse refuses a minus sign, and the checks after it refuse {} and trailing
        // text.
        auto [ptr, ec] = std::from_chars(spec.data(), spec.data() + spec.size(), index);
        if (spec.empty() || ec != std::errc() || ptr != spec.data() + spec.size())
            throw FormatError("bad placeholder \"{" +
                              std::string(format.substr(i + 1, close - i - 1)) + "}\"");
        if (index >= args.size())
            throw FormatError("placeholder {" + std::to_string(index) + "} has no argument (" +
                              std::to_string(args.size()) + " given) in \"" + std::string(format) +
                              "\"");
        std::string text = FormatValue(args[index], fmt);
        // A negative alignment pads on the right. The bound checked above keeps this negation from
        // overflowing.
        size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            std::string pad(width - text.size(), ' ');
            text = alignment < 0 ? text + pad : pad + text;
        }
        out += text;
        i = close + 1;
    }
    return out;
}

}  // namespace engine
