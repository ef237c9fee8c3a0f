#include "game/levelcheck/ForkSweep.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace levelcheck {

namespace {

// What a worker sends: which frame it tried and how the turn went. Smaller than
// PIPE_BUF, so records of workers sharing a pipe never interleave.
struct Record {
    int32_t index;
    int32_t outcome;
    int32_t flags;  // kOnScreen | kCentred
    float overlap;
    float offCentre;
};
constexpr int32_t kOnScreen = 1, kCentred = 2;

// A leader's exit status when it could not start a worker.
constexpr int kCannotFork = 3;

// The two library calls only forked processes make, called through pointers read at run
// time: a direct call would bind its symbol lazily in every worker anew, a walk through
// every library's symbol tables that costs each worker dozens of page faults.
ssize_t (*volatile g_write)(int, const void*, size_t) = &write;
void (*volatile g_exit)(int) = &_exit;

void WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size) {
        ssize_t n = g_write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void Reap(pid_t pid, int* status = nullptr) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// A leader owns frames [first, last): at each it forks a worker that taps and plays the
// turn out, then steps on without tapping while that worker runs. Never returns.
[[noreturn]] void Lead(LivePlay& play, int first, int last, int out) {
    pid_t worker = -1;
    for (int i = first; i < last && !play.Over(); ++i) {
        pid_t pid = fork();
        if (pid < 0) {
            if (worker > 0) Reap(worker);
            g_exit(kCannotFork);
        }
        if (pid == 0) {
            TapResult tap = play.TapAndJudge();
            Record r{i, static_cast<int32_t>(tap.outcome),
                     (tap.onScreen ? kOnScreen : 0) | (tap.centred ? kCentred : 0), tap.overlap,
                     tap.offCentre};
            WriteAll(out, &r, sizeof r);
            // No destructors, no exit handlers: they belong to the checker's own state.
            g_exit(0);
            __builtin_unreachable();
        }
        play.Step();
        if (worker > 0) Reap(worker);
        worker = pid;
    }
    if (worker > 0) Reap(worker);
    g_exit(0);
    __builtin_unreachable();
}

struct Leader {
    pid_t pid;
    int fd;
    std::string partial;  // bytes of a record not yet complete
};

// Reads what the leaders' workers sent; a leader whose pipe closed is reaped. Throws when
// a leader could not start its workers.
void CollectSome(std::vector<Leader>& running, std::vector<TapResult>& out) {
    std::vector<pollfd> fds;
    fds.reserve(running.size());
    for (const Leader& l : running) fds.push_back({l.fd, POLLIN, 0});
    while (poll(fds.data(), fds.size(), -1) < 0)
        if (errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    std::vector<Leader> still;
    bool cannotFork = false;
    for (size_t i = 0; i < running.size(); ++i) {
        Leader& l = running[i];
        if (!fds[i].revents) {
            still.push_back(std::move(l));
            continue;
        }
        char buffer[4096];
        ssize_t n;
        while ((n = read(l.fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (n > 0) {
            l.partial.append(buffer, static_cast<size_t>(n));
            size_t used = 0;
            for (; used + sizeof(Record) <= l.partial.size(); used += sizeof(Record)) {
                Record r;
                std::memcpy(&r, l.partial.data() + used, sizeof r);
                if (r.index >= 0 && r.index < static_cast<int32_t>(out.size()) &&
                    r.outcome >= static_cast<int32_t>(TurnOutcome::Landed) &&
                    r.outcome <= static_cast<int32_t>(TurnOutcome::Unresolved))
                    out[r.index] = {static_cast<TurnOutcome>(r.outcome), (r.flags & kOnScreen) != 0,
                                    (r.flags & kCentred) != 0, r.overlap, r.offCentre};
            }
            l.partial.erase(0, used);
            still.push_back(std::move(l));
            continue;
        }
        // Every worker of this leader, and the leader, are done. A worker that died sent
        // nothing: its frame stays Unresolved.
        close(l.fd);
        int status = 0;
        Reap(l.pid, &status);
        cannotFork |= WIFEXITED(status) && WEXITSTATUS(status) == kCannotFork;
    }
    running.swap(still);
    if (cannotFork)
        throw std::runtime_error("cannot start a worker process: " +
                                 std::string(std::strerror(EAGAIN)));
}

}  // namespace

std::vector<TapResult> ForkSweep(LivePlay& play, int count, int jobs) {
    std::vector<TapResult> out(std::max(0, count));
    if (count <= 0) return out;
    // One leader per job, each over an equal share of the frames: a worker costs about the
    // same at any frame, and the main line only steps between the leaders' first frames.
    const int leaders = std::clamp(jobs, 1, count);
    std::vector<Leader> running;
    // Buffered output would be written once more by every process.
    std::fflush(nullptr);
    try {
        for (int b = 0; b < leaders; ++b) {
            const int first = count * b / leaders, last = count * (b + 1) / leaders;
            int fds[2];
            if (pipe(fds) != 0)
                throw std::runtime_error(std::string("cannot make a pipe for a worker: ") +
                                         std::strerror(errno));
            pid_t pid = fork();
            if (pid < 0) {
                int error = errno;
                close(fds[0]);
                close(fds[1]);
                throw std::runtime_error(std::string("cannot start a worker process: ") +
                                         std::strerror(error));
            }
            if (pid == 0) {
                close(fds[0]);
                for (const Leader& l : running) close(l.fd);
                Lead(play, first, last, fds[1]);
            }
            close(fds[1]);
            running.push_back({pid, fds[0], {}});
            // On to the next leader's first frame.
            const int next = count * (b + 1) / leaders;
            for (int i = first; i < next && b + 1 < leaders; ++i)
                if (!play.Step()) break;
            if (play.Over()) break;
        }
        while (!running.empty()) CollectSome(running, out);
    } catch (...) {
        for (const Leader& l : running) {
            close(l.fd);
            Reap(l.pid);
        }
        throw;
    }
    return out;
}

}  // namespace levelcheck
