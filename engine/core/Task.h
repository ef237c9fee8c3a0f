#pragma once
// Work started on a thread of its own where the system gives one:
//
//   std::future<Scene> scene = engine::StartTask([path] { return ReadScene(path); });
//   ...                       // other work meanwhile
//   Use(scene.get());         // waits for the thread, or does the work now (below)
//
// A system that refuses a new thread (EAGAIN: too many threads for the user, or too little
// address space left for a thread's stack under `ulimit -v`) does not stop the work: it
// runs on the calling thread at the future's get() or wait(), as std::launch::deferred
// does, so the caller gets the same result later rather than an exception. Whatever else
// fails while starting (memory for the task's state) is thrown to the caller.
//
// Tests make the system refuse with ScopedTaskStartFailure.

#include <chrono>
#include <exception>
#include <future>
#include <system_error>
#include <type_traits>

namespace engine {

namespace internal {
// Throws what a ScopedTaskStartFailure asks for; nothing otherwise.
void BeforeTaskStart();
}  // namespace internal

template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> StartTask(F&& work) {
    try {
        internal::BeforeTaskStart();
        // A copy: `work` is still whole if the thread cannot be made.
        return std::async(std::launch::async, std::decay_t<F>(work));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::forward<F>(work));
    }
}

// Whether the system gives a new thread now (one is started and joined to find out).
bool CanStartThread();

// True for a future whose work runs only when it is waited for (a refused thread's).
template <class T>
bool IsDeferred(const std::future<T>& future) {
    return future.valid() &&
           future.wait_for(std::chrono::seconds(0)) == std::future_status::deferred;
}

// While one lives, every StartTask on any thread fails to start its thread as a system
// out of threads does (std::system_error, EAGAIN), or throws `failure` when one is given.
class ScopedTaskStartFailure {
public:
    explicit ScopedTaskStartFailure(std::exception_ptr failure = nullptr);
    ~ScopedTaskStartFailure();
    ScopedTaskStartFailure(const ScopedTaskStartFailure&) = delete;
    ScopedTaskStartFailure& operator=(const ScopedTaskStartFailure&) = delete;
};

}  // namespace engine
