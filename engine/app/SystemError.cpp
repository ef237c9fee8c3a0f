#include "engine/app/SystemError.h"

#include <cstring>

namespace engine {

namespace {

// strerror_r returns the text with glibc and fills the buffer with other C libraries
// (the browser build's); both forms land here.
[[maybe_unused]] const char* Chosen(const char* text, const char*) {
    return text;
}
[[maybe_unused]] const char* Chosen(int, const char* buffer) {
    return buffer;
}

}  // namespace

std::string SystemErrorText(int error) {
    char buffer[256] = "";
    const char* text = Chosen(strerror_r(error, buffer, sizeof buffer), buffer);
    if (!text || !*text) return "system error " + std::to_string(error);
    return text;
}

}  // namespace engine
