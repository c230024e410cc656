/*
 * Checks how UI quads are grouped into runs, each a range of consecutive vertices with the
 * textures bound for it. A texture already in the current run keeps its unit; a new one takes the
 * next free unit or, when none is left, opens another run. The quads' order is never changed to
 * save runs.
 */
#include "engine/render/gl/ui_runs.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

// Writes quads of six vertices in the given texture order, the way the UI pass does, and
// returns the unit each quad sampled.
std::vector<int> drawQuads(UiRuns& runs, const std::vector<unsigned>& textures) {
    std::vector<int> units;
    int vertices = 0;
    for (unsigned t : textures) {
        // use() must come before add(), since it may open a run at this vertex; the quad's
        // vertices then count toward that run.
        units.push_back(runs.use(t, vertices));
        runs.add(6);
        vertices += 6;
    }
    return units;
}

std::vector<unsigned> bound(const UiRun& run) {
    return {run.textures.begin(), run.textures.begin() + run.textureCount};
}

TEST(UiRuns, AlternatingImagesAndFontsShareOneRun) {
    UiRuns runs(4);
    std::vector<int> units = drawQuads(runs, {7, 3, 7, 3, 9, 3});
    ASSERT_EQ(runs.runs().size(), 1u);
    EXPECT_EQ(bound(runs.runs()[0]), (std::vector<unsigned>{7, 3, 9}));
    EXPECT_EQ(units, (std::vector<int>{0, 1, 0, 1, 2, 1}));
    EXPECT_EQ(runs.runs()[0].first, 0);
    EXPECT_EQ(runs.runs()[0].count, 36);
}

// With two units, textures 1, 2, 1 make a run of 18 vertices. Texture 3 opens the second run,
// where 2 now gets unit 1, and the final 1 no longer fits and opens a third.
TEST(UiRuns, AFullSetOfUnitsStartsANewRunInOrder) {
    UiRuns runs(2);
    std::vector<int> units = drawQuads(runs, {1, 2, 1, 3, 2, 1});
    ASSERT_EQ(runs.runs().size(), 3u);
    EXPECT_EQ(bound(runs.runs()[0]), (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(bound(runs.runs()[1]), (std::vector<unsigned>{3, 2}));
    EXPECT_EQ(bound(runs.runs()[2]), (std::vector<unsigned>{1}));
    // Each run starts where the one before ended, so every vertex is drawn once, in order.
    EXPECT_EQ(runs.runs()[0].first, 0);
    EXPECT_EQ(runs.runs()[0].count, 18);
    EXPECT_EQ(runs.runs()[1].first, 18);
    EXPECT_EQ(runs.runs()[1].count, 12);
    EXPECT_EQ(runs.runs()[2].first, 30);
    EXPECT_EQ(runs.runs()[2].count, 6);
    EXPECT_EQ(units, (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST(UiRuns, UnitLimitIsKeptWithinTheShadersSamplers) {
    for (int asked : {0, 1, UiRun::maxUnits, UiRun::maxUnits + 5}) {
        UiRuns runs(asked);
        std::vector<unsigned> textures;
        // The textures are all different, so a run ends only when its units are full.
        for (unsigned t = 1; t <= 2 * UiRun::maxUnits + 1; ++t) textures.push_back(t);
        drawQuads(runs, textures);
        int expected = std::clamp(asked, 1, UiRun::maxUnits);
        for (const UiRun& r : runs.runs()) EXPECT_LE(r.textureCount, expected) << asked;
        EXPECT_EQ(runs.runs().front().textureCount, expected) << asked;
        // Division rounded up: 17 textures at 8 units would need (17 + 7) / 8 = 3 runs.
        EXPECT_EQ(int(runs.runs().size()), (int(textures.size()) + expected - 1) / expected)
            << asked;
    }
}

TEST(UiRuns, ClearStartsTheNextFrameAfresh) {
    UiRuns runs(4);
    drawQuads(runs, {1, 2, 3});
    runs.clear();
    EXPECT_TRUE(runs.runs().empty());
    // Texture 3 held unit 2 before the clear and now gets unit 0, so no binding is carried over.
    EXPECT_EQ(drawQuads(runs, {3, 1}), (std::vector<int>{0, 1}));
    EXPECT_EQ(runs.runs()[0].first, 0);
}

TEST(UiRuns, ProgramsAreNeededUpToTheOneHoldingTheUnitLimit) {
    // Programs sample 1, 2, 4 and 8 units; a software renderer's limit of 1 needs one.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {8, 4}, {16, 4}};
    // Three units need the third program, which samples 4, as the second samples only 2. Beyond 8
    // the count stays at 4.
    for (auto [units, programs] : cases) EXPECT_EQ(UiRuns::programsFor(units), programs) << units << " units";
}

}  // namespace
}  // namespace iw
