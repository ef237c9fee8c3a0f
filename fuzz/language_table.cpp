// The language-table parser on arbitrary text: it never throws, never holds more entries
// than the text has lines, holds none when it refuses the text, and names a bounded
// number of problems.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/il8n/XIl8N.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Corvel::XIl8N table(text);
    const size_t breaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                                              std::count(text.begin(), text.end(), '\r'));
    if (table.Count() > breaks + 1) std::abort();
    if (table.IsRefused() && table.Count() != 0) std::abort();
    if (table.Problems().size() > 21) std::abort();
    return 0;
}
