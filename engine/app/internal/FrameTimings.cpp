/*
 * Measures how long the process takes to reach its first frames and how busy the later ones are.
 * The constructor fixes the process start on the monotonic clock, FrameDone keeps the first frame
 * apart from the running sum, and Print turns both into the report. Frame times must come from
 * NowMs, because that start is subtracted from them.
 */
#include "engine/app/internal/FrameTimings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace engine {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The kernel's start time of the process (field 22 of /proc/self/stat, clock ticks after
// boot) against the boot clock.
double ProcessStartMs() {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return NowMs();
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    // The command name in parentheses may hold blanks; the fields count on after it.
    const char* p = std::strrchr(buffer, ')');
    if (!p) return NowMs();
    unsigned long long startTicks = 0;
    // The name is field 2, so the first word after it counts as 3.
    int field = 2;
    for (const char* at = p + 1; *at;) {
        while (*at == ' ') ++at;
        if (!*at) break;
        if (++field == 22) {
            startTicks = std::strtoull(at, nullptr, 10);
            break;
        }
        while (*at && *at != ' ') ++at;
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double bootMs = double(boot.tv_sec) * 1e3 + double(boot.tv_nsec) / 1e6;
    const double startMs = double(startTicks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    // The process's age is taken on the boot clock and then subtracted from the monotonic one: a
    // start at 50000 ms with the boot clock at 50250 gives now minus 250.
    return NowMs() - (bootMs - startMs);
}

FrameTimings::FrameTimings(bool on) : m_enabled(on), m_processStart(on ? ProcessStartMs() : 0.0) {}

void FrameTimings::FrameDone(double start, double end, bool complete) {
    if (!m_enabled) return;
    if (complete && m_firstCompleteEnd < 0.0) m_firstCompleteEnd = end;
    if (m_firstFrameEnd < 0.0) {
        m_firstFrameEnd = end;
        m_firstBusy = end - start;
    } else {
        m_busy += end - start;
        ++m_busyFrames;
    }
}

void FrameTimings::Print() const {
    if (!m_enabled) return;
    const double first = m_firstFrameEnd < 0.0 ? 0.0 : m_firstFrameEnd - m_processStart;
    // With a single frame there is no later one to average, so its own time stands in.
    const double mean = m_busyFrames ? m_busy / double(m_busyFrames) : m_firstBusy;
    std::printf("first-frame-ms %.1f\n", first);
    if (m_firstCompleteEnd >= 0.0)
        std::printf("first-complete-ms %.1f\n", m_firstCompleteEnd - m_processStart);
    // To the nanosecond: a headless frame takes microseconds.
    std::printf("frame-ms %.6f\n", mean);
    std::fflush(stdout);
}

}  // namespace engine
