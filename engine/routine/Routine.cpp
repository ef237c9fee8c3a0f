#include "engine/routine/Routine.h"

#include "engine/core/World.h"

namespace engine {

namespace {
uint64_t CurrentFrame() {
    return World::HasCurrent() ? World::Current().GetTime().FrameCount() : 0;
}
double CurrentTime() {
    return World::HasCurrent() ? World::Current().GetTime().FrameTime() : 0.0;
}
}  // namespace

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    suspendFrame = CurrentFrame();
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Seconds seconds) {
    wait = Wait::Seconds;
    suspendFrame = CurrentFrame();
    resumeAt = CurrentTime() + seconds.value;
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil until) {
    wait = Wait::Condition;
    suspendFrame = CurrentFrame();
    condition = std::move(until.condition);
    return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return ChildAwaiter{*this, child.Release()};
}

// The child's first step runs inline, as if its body were written in the parent.
bool Routine::promise_type::ChildAwaiter::await_ready() {
    if (!child) return true;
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
    std::exception_ptr error = child.promise().error;
    if (parent.child == child) parent.child = {};
    child.destroy();
    child = {};
    if (error) std::rethrow_exception(error);
}

}  // namespace engine
