#pragma once
// Keeps the world's suspended routines in start order and resumes them at frame
// boundaries.

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class Component;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : m_time(time) {}
    ~RoutineScheduler();

    // Runs the first step inside this call; a routine that finishes there is never queued.
    RoutineHandle Start(Component& owner, Routine routine);
    void StopAll(const Component& owner);
    void Stop(const RoutineHandle& handle);
    void StopEverything();
    // Resumes every routine that was queued before this call and whose wait is over, in
    // start order. Routines started during the pass wait for the next boundary.
    void ResumeDue();
    size_t Count() const;

private:
    struct Entry {
        Ref<Component> owner;
        Routine::Handle handle;
        std::shared_ptr<bool> running;
        bool stopped = false;
        bool executing = false;
    };
    // Resumes the innermost routine and unwinds finished children; true when all done.
    bool Step(Entry& entry);
    bool IsDue(const Routine::promise_type& leaf) const;
    static Routine::Handle Leaf(Routine::Handle h);
    void Finish(Entry& entry);
    void Compact();

    const Time& m_time;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_passDepth = 0;
};

}  // namespace engine
