// Groups the UI's vertices into draw calls. Each run binds up to a fixed number of textures to
// texture units and every vertex names the unit it samples, so images and font atlases that
// alternate in the drawing order still share one call; a run ends only when its units are full
// and another texture is needed. Vertices keep their order, so the UI looks the same.
#pragma once

#include <array>
#include <vector>

namespace iw {

struct UiRun {
    static constexpr int maxUnits = 8;
    std::array<unsigned, maxUnits> textures{};
    int textureCount = 0;
    int first = 0;  // the run's first vertex
    int count = 0;  // and how many vertices it draws
};

class UiRuns {
public:
    // At most maxUnits: the shader's samplers.
    explicit UiRuns(int units = UiRun::maxUnits);
    // How many of the programs sampling 1, 2, 4 and 8 units runs of at most `units` textures
    // need: the first few, up to the one that holds them all.
    static int programsFor(int units);
    void clear() { list.clear(); }
    // The unit that draws `texture` for vertices from `nextVertex` on; starts a new run when
    // the current one has no unit left for it.
    int use(unsigned texture, int nextVertex);
    // Counts vertices written to the current run.
    void add(int vertices) { list.back().count += vertices; }
    const std::vector<UiRun>& runs() const { return list; }

private:
    int units;
    std::vector<UiRun> list;
};

}  // namespace iw
