/*
 * Assigns textures to units and splits the vertex stream into runs, extending only the newest run
 * so that drawing order holds.
 */
#include "engine/render/gl/ui_runs.h"

#include <algorithm>
#include <cassert>

namespace iw {

UiRuns::UiRuns(int units) : units(std::clamp(units, 1, UiRun::maxUnits)) {
    list.reserve(16);
}

int UiRuns::programsFor(int units) {
    int n = 1;
    while ((1 << (n - 1)) < std::min(units, UiRun::maxUnits)) ++n;
    // For 3 units the loop passes 1 and 2 and stops at 4, giving 3 programs.
    return n;
}

int UiRuns::use(unsigned texture, int nextVertex) {
    if (!list.empty()) {
        UiRun& run = list.back();
        auto bound = run.textures.begin() + run.textureCount;
        // Only the first textureCount entries are searched; the rest are unused zeros.
        auto found = std::find(run.textures.begin(), bound, texture);
        if (found != bound) return int(found - run.textures.begin());
        if (run.textureCount < units) {
            run.textures[size_t(run.textureCount)] = texture;
            return run.textureCount++;
        }
    }
    assert((list.empty() || list.back().first + list.back().count == nextVertex) &&
           "UI vertices were written outside a run");
    UiRun run;
    run.textures[0] = texture;
    run.textureCount = 1;
    run.first = nextVertex;
    list.push_back(run);
    return 0;
}

}  // namespace iw
