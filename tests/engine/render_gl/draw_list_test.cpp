/*
 * Checks the order in which draw items and cameras are handed over for drawing. Each item carries
 * a sequence number that doubles as its identity: the tests build a list, run it through the
 * sorting and grouping functions, and compare the sequences that come out. Opaque items are sorted
 * near to far and then grouped into batches, while transparent ones are sorted by sortingOrder and
 * then far to near, with no grouping step after. Batches are read back with batchEnd, which gives
 * the index one past the batch that starts at a given item.
 */
#include "engine/render/gl/draw_list.h"

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "tests/support/test_world.h"

#include <algorithm>

namespace iw {
namespace {

// The sequence must be unique within a list, since it settles ties and is also what the
// expectations name.
DrawItem item(float depth, int order, uint32_t sequence, const Material* m = nullptr) {
    DrawItem d;
    d.depth = depth;
    d.sortingOrder = order;
    d.sequence = sequence;
    d.material = m;
    return d;
}

std::vector<uint32_t> sequences(const std::vector<DrawItem>& items) {
    std::vector<uint32_t> out;
    for (const auto& i : items) out.push_back(i.sequence);
    return out;
}

TEST(DrawList, OpaqueGoesFrontToBack) {
    // Depth is compared as a signed number, so -1 goes ahead of 5, 12 and 30.
    std::vector<DrawItem> items = {item(30, 0, 0), item(5, 0, 1), item(12, 0, 2), item(-1, 0, 3)};
    sortOpaque(items);
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{3, 1, 2, 0}));
}

TEST(DrawList, OpaqueTiesGoByMaterialThenGathering) {
    Material a, b;
    // The addresses of two locals can fall either way, so the expected order is built from the
    // pointers themselves. With every depth at 5, the items of the lower address (1, 3) come
    // first, then those of the higher (0, 2), each pair by sequence.
    const Material* lo = &a < &b ? &a : &b;
    const Material* hi = &a < &b ? &b : &a;
    std::vector<DrawItem> items = {item(5, 0, 0, hi), item(5, 0, 1, lo), item(5, 0, 2, hi),
                                   item(5, 0, 3, lo)};
    sortOpaque(items);
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{1, 3, 0, 2}));
}

TEST(DrawList, TransparentGoesBySortingOrderThenBackToFront) {
    std::vector<DrawItem> items = {item(5, 0, 0), item(50, 0, 1), item(1, 2, 2), item(80, 1, 3),
                                   item(20, 0, 4)};
    sortTransparent(items);
    // Order 0 far to near (1, 4, 0), then order 1 (3), then order 2 (2).
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{1, 4, 0, 3, 2}));
}

TEST(DrawList, TransparentTiesKeepTheGatheringOrder) {
    // The input is out of sequence on purpose: a sort that was merely stable would leave 2, 0, 1,
    // so only a comparison of the sequences gives 0, 1, 2.
    std::vector<DrawItem> items = {item(7, 0, 2), item(7, 0, 0), item(7, 0, 1)};
    sortTransparent(items);
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{0, 1, 2}));
}

DrawItem meshItem(float depth, uint32_t sequence, int mesh, const Material* m, bool mirrored = false) {
    // Only the addresses matter. The array is static so that the same index gives the same mesh
    // pointer in every call; the index must be 0 to 3.
    static const char meshes[4] = {};
    DrawItem d = item(depth, 0, sequence, m);
    d.mesh = &meshes[mesh];
    d.mirrored = mirrored;
    return d;
}

TEST(DrawList, OpaqueBatchesComeInTheOrderOfTheirNearestItem) {
    Material a, b;
    // Mesh 0 with a: 0, 3; mesh 1 with a: 1, 4; mesh 0 with b: 2; mesh 0 with a mirrored: 5.
    std::vector<DrawItem> items = {meshItem(9, 0, 0, &a), meshItem(2, 1, 1, &a), meshItem(5, 2, 0, &b),
                                   meshItem(1, 3, 0, &a), meshItem(8, 4, 1, &a), meshItem(3, 5, 0, &a, true)};
    std::vector<DrawItem> scratch;
    sortOpaque(items);
    groupOpaque(items, scratch);
    // Batches follow their nearest item: mesh 0 with a at depth 1, mesh 1 with a at 2, the
    // mirrored one at 3, mesh 0 with b at 5. Item 0 lies at depth 9 but is drawn second, because
    // it shares the batch of item 3.
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{3, 0, 1, 4, 5, 2}));
    std::vector<size_t> ends;
    // Each step jumps to the start of the next batch, so the loop ends only because batchEnd
    // returns more than the index it is given.
    for (size_t i = 0; i < items.size(); i = batchEnd(items, i)) ends.push_back(batchEnd(items, i));
    EXPECT_EQ(ends, (std::vector<size_t>{2, 4, 5, 6}));
}

// The renderer groups items as gathered: every order given gives the order of sorting first,
// skinned figures (each alone, after the rigid batch of their mesh) and ties in depth included.
TEST(DrawList, OpaqueGroupingDoesNotDependOnTheOrderGiven) {
    Material a, b;
    std::vector<DrawItem> gathered = {meshItem(9, 0, 0, &a), meshItem(2, 1, 1, &a), meshItem(5, 2, 0, &b),
                                      meshItem(1, 3, 0, &a), meshItem(8, 4, 1, &a), meshItem(3, 5, 0, &a, true),
                                      meshItem(4, 6, 0, &a), meshItem(4, 7, 0, &a), meshItem(0.5f, 8, 0, &a),
                                      meshItem(6, 9, 1, &b)};
    // A palette of 0 or more marks an item as skinned. Item 6 ties with the rigid item 7 at depth
    // 4 and has the same mesh and material, yet must stay out of its batch.
    gathered[6].palette = 0;
    gathered[8].palette = 1;
    std::vector<DrawItem> scratch, expected = gathered;
    sortOpaque(expected);
    groupOpaque(expected, scratch);
    std::vector<DrawItem> given = gathered;
    for (int shuffle = 0; shuffle < 12; ++shuffle) {
        // The changes pile up in given, so each round starts from the order the last one left.
        // Grouping works in place, hence the copy into items, and scratch still holds what the
        // previous round put there.
        std::rotate(given.begin(), given.begin() + 3, given.end());
        if (shuffle % 2) std::reverse(given.begin(), given.end());
        std::vector<DrawItem> items = given;
        groupOpaque(items, scratch);
        EXPECT_EQ(sequences(items), sequences(expected)) << "shuffle " << shuffle;
    }
    // Skinned 8 is nearest of all, yet alone; the rigid batch of mesh 0 with a follows.
    EXPECT_EQ(sequences(expected), (std::vector<uint32_t>{8, 3, 7, 0, 1, 4, 5, 6, 2, 9}));
}

// Transparent items batch only where the back-to-front order already puts them side by side.
TEST(DrawList, TransparentMeshesBatchOnlyAsNeighbours) {
    Material glass;
    std::vector<DrawItem> items = {meshItem(30, 0, 0, &glass), meshItem(20, 1, 1, &glass),
                                   meshItem(10, 2, 0, &glass), meshItem(5, 3, 0, &glass)};
    DrawItem sprite = item(25, 0, 4, &glass);
    sprite.kind = DrawKind::Sprite;
    items.push_back(sprite);
    sortTransparent(items);
    // Item 0 has the mesh and material of items 2 and 3, but the sprite at 25 and mesh 1 at 20 lie
    // between them in depth. Pulling it to its likes would break the far-to-near order, so only 2
    // and 3 share a batch.
    EXPECT_EQ(sequences(items), (std::vector<uint32_t>{0, 4, 1, 2, 3}));
    std::vector<size_t> ends;
    for (size_t i = 0; i < items.size(); i = batchEnd(items, i)) ends.push_back(batchEnd(items, i));
    EXPECT_EQ(ends, (std::vector<size_t>{1, 2, 3, 5}));
}

// Figures sharing a body mesh each bend it by their own palette: one draw each.
TEST(DrawList, SkinnedMeshesNeverBatch) {
    Material skin;
    std::vector<DrawItem> items = {meshItem(1, 0, 0, &skin), meshItem(2, 1, 0, &skin), meshItem(3, 2, 0, &skin),
                                   meshItem(4, 3, 0, &skin)};
    items[1].palette = 0;
    items[2].palette = 1;
    std::vector<DrawItem> scratch;
    sortOpaque(items);
    // Sorting leaves the rigid items 0 and 3 (depths 1 and 4) with both skinned ones between them.
    // Grouping has to bring the two together, or the count below would be four.
    groupOpaque(items, scratch);
    size_t batches = 0;
    for (size_t i = 0; i < items.size(); i = batchEnd(items, i)) {
        ++batches;
        if (items[i].palette >= 0) EXPECT_EQ(batchEnd(items, i), i + 1);
    }
    EXPECT_EQ(batches, 3u);  // the two rigid ones together, each skinned one alone
}

class CameraOrder : public test::TestWorld {};

TEST_F(CameraOrder, CamerasDrawInIncreasingDepthAndTiesKeepTheirOrder) {
    auto& radar = make<Camera>("Radar");
    radar.depth = 2;
    auto& main = make<Camera>("Main");
    main.depth = -1;
    auto& hud = make<Camera>("Hud");
    hud.depth = 2;
    auto& mid = make<Camera>("Mid");
    mid.depth = 0;
    std::vector<Camera*> all = {&radar, &main, &hud, &mid};
    std::vector<Camera*> ordered;
    orderCameras(all, ordered);
    // Radar and Hud tie at depth 2 and come out as they stand in the list given, Radar first.
    EXPECT_EQ(ordered, (std::vector<Camera*>{&main, &mid, &radar, &hud}));
}

}  // namespace
}  // namespace iw
