#pragma once
// The system's own words for a failed call, for messages that say why a file could not
// be read or written ("No space left on device").

#include <string>

namespace engine {

// The text for an errno value; safe to call from any thread.
std::string SystemErrorText(int error);

}  // namespace engine
