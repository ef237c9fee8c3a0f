#pragma once
// What --print-timings reports: the first frame from process start, the first complete
// frame from process start (the first one whose every picture and caption is drawn, as
// the renderer judges it), and the mean busy time of the frames after the first (that one
// is in first-frame-ms already, as the baseline programs count it).

#include <cstdint>

namespace engine {

// Milliseconds on the monotonic clock.
double NowMs();
// When the process started, on NowMs's clock, from what the kernel says of it.
double ProcessStartMs();

class FrameTimings {
public:
    explicit FrameTimings(bool on);

    bool Enabled() const { return m_enabled; }
    // One frame's busy time, from its start to its end (NowMs), and whether it was complete.
    void FrameDone(double start, double end, bool complete = false);
    bool SawComplete() const { return m_firstCompleteEnd >= 0.0; }
    // "first-frame-ms N", "first-complete-ms N" (when a complete frame was drawn) and
    // "frame-ms N" on standard output, when enabled.
    void Print() const;

private:
    bool m_enabled = false;
    double m_processStart = 0.0;
    double m_firstFrameEnd = -1.0;
    double m_firstCompleteEnd = -1.0;
    double m_firstBusy = 0.0;
    double m_busy = 0.0;
    uint64_t m_busyFrames = 0;
};

}  // namespace engine
