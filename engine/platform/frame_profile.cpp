/*
 * Collects a sample per frame and turns the samples into a text report. Every sample after the
 * warm-up is kept, because percentiles and the worst frames cannot be had from running sums.
 * Samples hold seconds, and the figures and limits are milliseconds, converted as each value is
 * read. The report asks for each phase's figures, then the count over budget, then the worst
 * frames.
 */
#include "engine/platform/frame_profile.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace iw {

namespace {

// In the order of FramePhase, since the report uses one index for both the name and the phase.
constexpr const char* kPhaseNames[kFramePhaseCount] = {
    "interval", "work", "events", "physics", "update", "end of frame", "audio", "commands", "swap", "process CPU"};
constexpr double kBudgetMs = 1000.0 / 60.0;

double ms(double seconds) { return seconds * 1000; }

std::string describeFrame(const FrameSample& s) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "frame %llu: work %.2f ms (events %.2f, physics %.2f in %d steps, update %.2f, end of frame %.2f, "
                  "audio %.2f, commands %.2f, swap %.2f), interval %.2f; process CPU %.2f ms, %ld preemptions",
                  static_cast<unsigned long long>(s.frame), ms(s[FramePhase::Work]), ms(s[FramePhase::Events]),
                  ms(s[FramePhase::Physics]), s.physicsSteps, ms(s[FramePhase::Update]),
                  ms(s[FramePhase::EndFrame]), ms(s[FramePhase::Audio]), ms(s[FramePhase::Commands]),
                  ms(s[FramePhase::Swap]), ms(s[FramePhase::Interval]), ms(s[FramePhase::Cpu]), s.preemptions);
    return line;
}

}  // namespace

// The counters run from the start of the process, so the cost of a stretch of work is the
// difference between two calls. User and system time are added together.
ProcessCpu ProcessCpu::now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_nivcsw};
}

double nearestRank(const std::vector<double>& sorted, double share) {
    const size_t n = sorted.size();
    if (n == 0) return 0;
    // Ranks count from 1: for 590 values and a share of 0.99, 584.1 rounds up to rank 585, which
    // is index 584. The clamp keeps a share of 0 at the first value and rounding from going past
    // the last.
    size_t i = size_t(std::ceil(share * double(n)));
    return sorted[std::clamp<size_t>(i, 1, n) - 1];
}

void FrameProfile::add(const FrameSample& s) {
    if (skip > 0) {
        --skip;
        return;
    }
    samples.push_back(s);
}

FrameProfile::Figures FrameProfile::figures(FramePhase p) const {
    if (samples.empty()) return {};
    std::vector<double> values;
    values.reserve(samples.size());
    double sum = 0;
    for (const FrameSample& s : samples) {
        values.push_back(ms(s[p]));
        sum += values.back();
    }
    std::sort(values.begin(), values.end());
    // The percentile and the worst value both rely on the sort above.
    return {sum / double(values.size()), nearestRank(values, 0.99), values.back()};
}

int FrameProfile::framesOver(FramePhase p, double limitMs) const {
    return int(std::count_if(samples.begin(), samples.end(),
                             [&](const FrameSample& s) { return ms(s[p]) > limitMs; }));
}

std::vector<FrameSample> FrameProfile::worst(int count) const {
    // Sorts a copy, so the samples stay in frame order. Only the first n places are put in order,
    // and a negative count gives an empty list.
    std::vector<FrameSample> out = samples;
    size_t n = std::min(out.size(), size_t(std::max(count, 0)));
    std::partial_sort(out.begin(), out.begin() + ptrdiff_t(n), out.end(),
                      [](const FrameSample& a, const FrameSample& b) { return a[FramePhase::Work] > b[FramePhase::Work]; });
    out.resize(n);
    return out;
}

std::string FrameProfile::report(int worstFrames) const {
    char part[96];
    std::snprintf(part, sizeof part, "Frame phases of %lld frames in ms (mean/p99/worst):",
                  static_cast<long long>(frames()));
    std::string text = part;
    for (int i = 0; i < kFramePhaseCount; ++i) {
        Figures f = figures(FramePhase(i));
        // The small buffer holds one phase at a time and is reused; the full text grows in the
        // string.
        std::snprintf(part, sizeof part, "%s %s %.2f/%.2f/%.2f", i ? "," : "", kPhaseNames[i], f.mean, f.p99, f.worst);
        text += part;
    }
    std::snprintf(part, sizeof part, "; %d frames worked over %.1f ms", framesOver(FramePhase::Work, kBudgetMs),
                  kBudgetMs);
    text += part;
    for (const FrameSample& s : worst(worstFrames)) text += "\n  " + describeFrame(s);
    return text;
}

}  // namespace iw
