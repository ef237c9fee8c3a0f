#pragma once
// Text helpers for panel code.

#include <string>
#include <string_view>
#include <vector>

class StringExtension {
public:
    StringExtension() = delete;

    // The non-empty lines of text; "\n", "\r\n" and "\r" all end a line.
    static std::vector<std::string> SplitLines(std::string_view text);
    // value with thousands separators and no decimals: -1234567 gives "-1,234,567".
    static std::string ToCurrency(int value);
};
