// Where the windowed game's frames spend their time, phase by phase, for the report of a timed
// run: the mean, the 99th percentile and the worst of each phase, the frames whose own work
// went over a budget, and the worst frames taken apart, with the CPU the whole process used
// meanwhile (the software renderer's threads included) and how often the system took the CPU
// away, which tells a slow frame of ours from a busy machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace iw {

enum class FramePhase {
    Interval,  // from the frame's start to the next one's, waits included
    Work,      // from the frame's start to the end of its swap
    Events,    // the window's event pump
    Physics,   // the fixed physics steps
    Update,    // the frame's hooks, scheduled calls and animation
    EndFrame,  // the services' end of frame (scene loads, videos)
    Audio,     // the services' drawing but the renderer's (the audio backend's mix)
    Commands,  // the renderer's GL commands
    Swap,      // the buffer swap, where a software renderer finishes the picture
    Cpu,       // not a phase: the CPU every thread of the process used over the frame's work
};
inline constexpr int kFramePhaseCount = 10;

struct FrameSample {
    uint64_t frame = 0;
    std::array<double, kFramePhaseCount> seconds{};
    int physicsSteps = 0;
    long preemptions = 0;  // times the system took a thread's CPU away during the work

    double& operator[](FramePhase p) { return seconds[size_t(p)]; }
    double operator[](FramePhase p) const { return seconds[size_t(p)]; }
};

// The process's CPU seconds and involuntary context switches so far.
struct ProcessCpu {
    double seconds = 0;
    long preemptions = 0;
    static ProcessCpu now();
};

// The value at a share in (0, 1] of sorted values, by nearest rank; 0 for no values.
double nearestRank(const std::vector<double>& sorted, double share);

class FrameProfile {
public:
    struct Figures {
        double mean = 0, p99 = 0, worst = 0;  // milliseconds
    };

    // The first `warmUp` frames (shader compiles, first uploads) are left out.
    explicit FrameProfile(int warmUp = 10) : skip(warmUp) {}
    void add(const FrameSample& s);

    int64_t frames() const { return int64_t(samples.size()); }
    Figures figures(FramePhase p) const;
    int framesOver(FramePhase p, double ms) const;
    // The `count` frames of the most work, worst first.
    std::vector<FrameSample> worst(int count) const;
    // "Frame phases of 590 frames in ms (mean/p99/worst): interval 16.67/17.10/18.02, ...;
    // 3 frames worked over 16.7 ms" and, below, the worst frames taken apart.
    std::string report(int worstFrames = 5) const;

private:
    int skip;
    std::vector<FrameSample> samples;
};

}  // namespace iw
