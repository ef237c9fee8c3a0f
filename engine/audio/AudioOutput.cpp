/*
 * Keeps one process-wide atomic flag, initially true, which AcquireDevice checks before opening a
 * device.
 */
#include "engine/audio/AudioOutput.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<bool> s_allowed{true};
}  // namespace

void SetSoundDeviceAllowed(bool allowed) {
    s_allowed.store(allowed);
}

bool SoundDeviceAllowed() {
    return s_allowed.load();
}

}  // namespace engine
