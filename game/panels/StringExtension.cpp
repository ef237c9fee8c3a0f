/*
 * Cuts text into lines and groups the digits of whole numbers, keeping no state between calls.
 */
#include "game/panels/StringExtension.h"

#include <cstdint>

std::vector<std::string> StringExtension::SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Runs one step past the last character, so a final line without a line break is still added.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) lines.emplace_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

std::string StringExtension::ToCurrency(int value) {
    // Widened first: the magnitude of the smallest int does not fit an int.
    const int64_t wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: "1234567" gets one before 2
        // and before 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return wide < 0 ? "-" + grouped : grouped;
}
