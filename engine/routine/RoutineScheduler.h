#pragma once
// Keeps the world's suspended routines in start order and resumes them at frame
// boundaries.
//
// Owners are only keys here, never reached through: the world stops an owner's routines at
// the moment it destroys or deactivates it, so the scheduler never asks whether one lives.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/routine/RoutineClock.h"

namespace engine {

class Component;

class RoutineScheduler {
public:
    // report receives the message of a routine that ended with an error.
    RoutineScheduler(const RoutineClock& clock, std::function<void(const std::string&)> report)
        : m_clock(clock), m_report(std::move(report)) {}
    ~RoutineScheduler();

    // Runs the first step inside this call; a routine that finishes there is never queued.
    RoutineHandle Start(const Component* owner, Routine routine);
    void StopAll(const Component* owner);
    void Stop(const RoutineHandle& handle);
    void StopEverything();
    // Resumes every routine that was queued before this call and whose wait is over, in
    // start order. Routines started during the pass wait for the next boundary.
    void ResumeDue();
    size_t Count() const;

private:
    struct Entry {
        const Component* owner = nullptr;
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

    const RoutineClock& m_clock;
    std::function<void(const std::string&)> m_report;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_passDepth = 0;
};

}  // namespace engine
