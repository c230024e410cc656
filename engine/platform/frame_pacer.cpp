/*
 * Plans when frames should start and adds up what they cost. The pacer keeps the time the next
 * frame is due and returns how long to wait for it; it does not sleep, so the caller must. The
 * statistics keep sums in seconds and divide only when asked.
 */
#include "engine/platform/frame_pacer.h"

#include <algorithm>
#include <cstdio>

namespace iw {

FramePacer::FramePacer(int targetFps) : framePeriod(targetFps > 0 ? 1.0 / targetFps : 0) {}

double FramePacer::waitBeforeFrame(double now) {
    if (framePeriod <= 0) return 0;
    // At 50 frames per second, a frame due at 1.00 and asked for at 1.005 waits 0 and the next
    // stays due at 1.02. Asked for at 1.03 instead, it restarts the schedule with 1.05.
    if (nextStart < 0 || now > nextStart + framePeriod) {
        nextStart = now + framePeriod;
        return 0;
    }
    double wait = std::max(0.0, nextStart - now);
    nextStart += framePeriod;
    return wait;
}

void FrameStats::add(double frameSeconds, double gameSeconds, double drawSeconds, double swapSeconds) {
    if (skip > 0) {
        --skip;
        return;
    }
    ++count;
    frameSum += frameSeconds;
    gameSum += gameSeconds;
    drawSum += drawSeconds;
    swapSum += swapSeconds;
    renderMax = std::max(renderMax, drawSeconds + swapSeconds);
}

// The zero checks here and below make an empty run report 0 instead of dividing by zero.
double FrameStats::framesPerSecond() const { return frameSum > 0 ? count / frameSum : 0; }
double FrameStats::meanRenderMs() const { return meanDrawMs() + meanSwapMs(); }
double FrameStats::meanDrawMs() const { return count ? drawSum * 1000 / count : 0; }
double FrameStats::meanSwapMs() const { return count ? swapSum * 1000 / count : 0; }
double FrameStats::meanGameMs() const { return count ? gameSum * 1000 / count : 0; }

std::string FrameStats::summary() const {
    char line[240];
    std::snprintf(line, sizeof line,
                  "Windowed run: %lld frames, %.1f frames per second; render %.2f ms per frame "
                  "(max %.2f; commands %.2f, swap %.2f), game %.2f ms per frame",
                  static_cast<long long>(count), framesPerSecond(), meanRenderMs(), maxRenderMs(),
                  meanDrawMs(), meanSwapMs(), meanGameMs());
    return line;
}

}  // namespace iw
