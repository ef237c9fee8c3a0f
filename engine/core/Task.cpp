/*
 * Holds the process-wide switch that makes task starts fail on request, and a probe for thread
 * availability. A ScopedTaskStartFailure sets and clears one shared record, which BeforeTaskStart
 * reads under the same mutex.
 */
#include "engine/core/Task.h"

#include <mutex>
#include <thread>

namespace engine {

namespace {

struct Failure {
    std::mutex mutex;
    bool active = false;
    std::exception_ptr thrown;
};

Failure& Injected() {
    static Failure failure;
    return failure;
}

}  // namespace

void internal::BeforeTaskStart() {
    Failure& failure = Injected();
    std::lock_guard lock(failure.mutex);
    if (!failure.active) return;
    // StartTask turns only a std::system_error into deferred work; a given exception of another
    // type goes through to its caller.
    if (failure.thrown) std::rethrow_exception(failure.thrown);
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "cannot start a thread");
}

bool CanStartThread() {
    try {
        internal::BeforeTaskStart();
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

ScopedTaskStartFailure::ScopedTaskStartFailure(std::exception_ptr failure) {
    Failure& injected = Injected();
    std::lock_guard lock(injected.mutex);
    injected.active = true;
    injected.thrown = std::move(failure);
}

ScopedTaskStartFailure::~ScopedTaskStartFailure() {
    Failure& injected = Injected();
    std::lock_guard lock(injected.mutex);
    injected.active = false;
    injected.thrown = nullptr;
}

}  // namespace engine
