#pragma once
// The clock routine waits are measured against: the frame counter and the frame time of
// the world that resumes them. Routines sit below the world, so they read it through this.

#include <cstdint>

namespace engine {

class RoutineClock {
public:
    virtual ~RoutineClock() = default;
    // Frames stepped so far.
    virtual uint64_t FrameCount() const = 0;
    // Frame time since start-up, in seconds.
    virtual double FrameTime() const = 0;
};

}  // namespace engine
