// Frame pacing and timing of the windowed loop: how long to wait before a frame so that frames
// start at the target rate, and what the frames cost, for the closing report of a timed run.
#pragma once

#include <cstdint>
#include <string>

namespace iw {

// A slightly late frame is made up by a shorter wait before the next one, so the rate holds
// on average; a frame later than a whole period starts the cadence afresh instead of being
// followed by a burst of frames without waits.
class FramePacer {
public:
    explicit FramePacer(int targetFps);
    // Seconds to wait before starting the frame whose turn comes at `now` (seconds of a
    // steady clock). With a target of 0 it never waits.
    double waitBeforeFrame(double now);
    double period() const { return framePeriod; }

private:
    double framePeriod;
    double nextStart = -1;
};

// Running sums of per-frame times in seconds; the first `warmUp` frames (shader compiles,
// first uploads) are left out.
class FrameStats {
public:
    explicit FrameStats(int warmUp = 10) : skip(warmUp) {}

    // One finished frame: the time from its start to the next frame's start, the time the
    // game's frame took without drawing, the drawing's commands, and the buffer swap (where
    // a software renderer finishes the picture).
    void add(double frameSeconds, double gameSeconds, double drawSeconds, double swapSeconds);

    int64_t frames() const { return count; }
    double framesPerSecond() const;
    double meanRenderMs() const;  // commands and swap
    double maxRenderMs() const { return renderMax * 1000; }
    double meanDrawMs() const;
    double meanSwapMs() const;
    double meanGameMs() const;
    // "Windowed run: 600 frames, 60.0 frames per second; render 2.10 ms per frame (max 4.02;
    // commands 0.40, swap 1.70), game 0.31 ms per frame".
    std::string summary() const;

private:
    int skip;
    int64_t count = 0;
    double frameSum = 0, gameSum = 0, drawSum = 0, swapSum = 0, renderMax = 0;
};

}  // namespace iw
