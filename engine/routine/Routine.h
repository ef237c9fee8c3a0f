#pragma once
// Routines: C++20 coroutines that a component starts and the world resumes at frame
// boundaries.
//
//   engine::Routine CrontabClose(float delay) {
//       co_await engine::Seconds{delay};   // frame time, compared with a 1e-4 s slack
//       co_await engine::NextFrame{};      // the next frame boundary
//       co_await request;                  // anything with IsDone(): an async load
//       co_await OtherRoutine();           // a child routine, run to its end inline
//   }
//   StartRoutine(CrontabClose(0.3f));
//
// Never make a routine of a capturing lambda: its captures die before the first resume.
// Pass what it needs as parameters.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/routine/internal/Coroutine.h"

namespace engine {

class RoutineClock;

struct NextFrame {};
struct Seconds {
    float value = 0.0f;
};
// Suspends until the condition holds at a frame boundary (checked first at the next one).
struct WaitUntil {
    std::function<bool()> condition;
};

// Something that completes later, such as an asynchronous resource load.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
};

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    enum class Wait { None, Frame, Seconds, Condition };

    struct promise_type {
        Wait wait = Wait::None;
        uint64_t suspendFrame = 0;
        double resumeAt = 0.0;
        std::function<bool()> condition;
        Handle child;  // an inline child routine this one awaits; owned here
        // The scheduler's clock, given to the root when it starts and to each child by its
        // parent; waits are stamped with it. Empty for a routine nobody started.
        const RoutineClock* clock = nullptr;
        std::exception_ptr error;

        ~promise_type() {
            if (child) child.destroy();
        }
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame);
        Suspend await_transform(Seconds seconds);
        Suspend await_transform(WaitUntil until);

        template <class Op>
        requires requires(const Op& op) {
            { op.IsDone() } -> std::convertible_to<bool>;
        }
        auto await_transform(const std::shared_ptr<Op>& op) {
            return await_transform(WaitUntil{[op] { return op->IsDone(); }});
        }

        struct ChildAwaiter {
            promise_type& parent;
            Handle child;
            bool await_ready();
            void await_suspend(coro::coroutine_handle<>) noexcept {}
            void await_resume();
        };
        ChildAwaiter await_transform(Routine&& child);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(m_handle); }
    Handle Release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// Names one started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<bool> running) : m_running(std::move(running)) {}
    bool IsRunning() const { return m_running && *m_running; }
    const std::shared_ptr<bool>& Token() const { return m_running; }

private:
    std::shared_ptr<bool> m_running;
};

}  // namespace engine
