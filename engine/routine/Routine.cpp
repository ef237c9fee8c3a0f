/*
 * Turns each co_await in a routine into a wait record on its promise, which the scheduler reads to
 * decide when to resume. Waits are stamped with the clock's current frame. An awaited routine runs
 * inline until it first suspends, then is linked as the parent's child.
 */
#include "engine/routine/Routine.h"

#include "engine/routine/RoutineClock.h"

namespace engine {

namespace {
uint64_t CurrentFrame(const RoutineClock* clock) {
    return clock ? clock->FrameCount() : 0;
}
double CurrentTime(const RoutineClock* clock) {
    return clock ? clock->FrameTime() : 0.0;
}
}  // namespace

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    suspendFrame = CurrentFrame(clock);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Seconds seconds) {
    wait = Wait::Seconds;
    suspendFrame = CurrentFrame(clock);
    // At frame time 2.0, Seconds{0.5} gives 2.5.
    resumeAt = CurrentTime(clock) + seconds.value;
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil until) {
    wait = Wait::Condition;
    suspendFrame = CurrentFrame(clock);
    condition = std::move(until.condition);
    return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{*this, child.Release()};
}

// The child's first step runs inline, as if its body were written in the parent.
bool Routine::promise_type::ChildAwaiter::await_ready() {
    if (!child) return true;
    // Must precede the resume, since the child's first wait is stamped from this clock.
    child.promise().clock = parent.clock;
    child.resume();
    if (!child.done()) {
        parent.child = child;
        parent.wait = Wait::None;
        return false;
    }
    return true;
}

void Routine::promise_type::ChildAwaiter::await_resume() {
    if (!child) return;
    // The error lives in the child's frame, so it is copied before destroy frees that frame.
    std::exception_ptr error = child.promise().error;
    if (parent.child == child) parent.child = {};
    child.destroy();
    child = {};
    if (error) std::rethrow_exception(error);
}

}  // namespace engine
