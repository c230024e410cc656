#include "engine/render/particle_fill.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace iw {

// With the k biggest sides capped at c, the fill is k c^2 plus the squares of the rest; the
// cap is the first k whose c still covers the next side down.
float particleSideCap(std::span<const float> sides, float budget, std::vector<float>& scratch) {
    scratch.clear();
    double total = 0;
    for (float s : sides) {
        if (!(s > 0)) continue;
        scratch.push_back(s);
        total += double(s) * s;
    }
    if (total <= budget) return std::numeric_limits<float>::infinity();
    if (!(budget > 0)) return 0;
    std::sort(scratch.begin(), scratch.end(), std::greater<float>());
    double rest = total;
    for (size_t k = 1; k <= scratch.size(); ++k) {
        double bigger = scratch[k - 1];
        rest -= bigger * bigger;
        double cap = std::sqrt(std::max(budget - rest, 0.0) / double(k));
        double next = k < scratch.size() ? scratch[k] : 0;
        if (cap >= next) return float(std::min(cap, bigger));
    }
    return 0;
}

}  // namespace iw
