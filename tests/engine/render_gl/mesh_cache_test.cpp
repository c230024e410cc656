#include "engine/render/gl/mesh_cache.h"

#include "engine/render/skinned_mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace iw {
namespace {

// What the skinned vertex shader reads back: indices rounded, weights as sent.
BoneWeight unpacked(const float f[8]) {
    BoneWeight w;
    for (size_t k = 0; k < 4; ++k) {
        w.bone[k] = int(f[k] + 0.5f);
        w.weight[k] = f[4 + k];
    }
    return w;
}

// The packed skin blends as the CPU reference does, and never points outside the palette.
TEST(MeshCacheSkin, PackedWeightsBlendAsTheReferenceDoes) {
    std::vector<Mat4> palette = {Mat4(1), glm::rotate(Mat4(1), 1.1f, Vec3(0, 0, 1)),
                                 glm::translate(Mat4(1), Vec3(0, 2, -1)),
                                 glm::scale(glm::translate(Mat4(1), Vec3(4, 0, 0)), Vec3(1.5f))};
    const BoneWeight cases[] = {
        BoneWeight::single(3),
        BoneWeight::blend(1, 2, 0.5f),
        {{0, 1, 2, 3}, {1, 2, 3, 4}},     // not normalised
        {{2, 77, 1, -5}, {0.3f, 0, 0.7f, 0}},  // unused influences with stray indices
    };
    for (const BoneWeight& w : cases) {
        float f[8];
        packSkin(w, f);
        BoneWeight gpu = unpacked(f);
        EXPECT_NEAR(gpu.total(), 1.0f, 1e-6f);
        for (int b : gpu.bone) {
            EXPECT_GE(b, 0);
            EXPECT_LT(b, int(palette.size()));
        }
        Vec3 p(0.3f, -0.7f, 1.2f);
        Vec3 reference = skinPosition(palette, w, p);
        Vec3 shader = Vec3((palette[size_t(gpu.bone[0])] * gpu.weight[0] + palette[size_t(gpu.bone[1])] * gpu.weight[1] +
                            palette[size_t(gpu.bone[2])] * gpu.weight[2] + palette[size_t(gpu.bone[3])] * gpu.weight[3]) *
                           Vec4(p, 1));
        EXPECT_LT(glm::distance(reference, shader), 1e-5f);
    }
}


// Each corner after welding reads the very floats it read before, and no two kept vertices
// are the same bit for bit.
void expectWeldedFaithfully(std::vector<float> vertices, size_t stride, std::vector<uint32_t> indices,
                            size_t expectKept) {
    const std::vector<float> before = vertices;
    const std::vector<uint32_t> beforeIndices = indices;
    std::vector<uint32_t> table;
    size_t kept = weldVertices(vertices, stride, indices, table);
    EXPECT_EQ(kept, expectKept);
    ASSERT_EQ(vertices.size(), kept * stride);
    ASSERT_EQ(indices.size(), beforeIndices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        ASSERT_LT(indices[i], kept);
        EXPECT_EQ(std::memcmp(&vertices[indices[i] * stride], &before[beforeIndices[i] * stride],
                              stride * sizeof(float)), 0)
            << "corner " << i;
    }
    std::set<std::vector<uint32_t>> distinct;
    for (size_t v = 0; v < kept; ++v) {
        std::vector<uint32_t> bits(stride);
        std::memcpy(bits.data(), &vertices[v * stride], stride * sizeof(float));
        distinct.insert(bits);
    }
    EXPECT_EQ(distinct.size(), kept);
}

TEST(MeshCacheWeld, RepeatedCornersAreKeptOnceAndTheRestApart) {
    struct Case {
        const char* name;
        std::vector<float> vertices;  // two floats each: a coordinate and a normal
        std::vector<uint32_t> indices;
        size_t kept;
    };
    const Case cases[] = {
        // A flat-shaded quad: each triangle has its own three corners, two of them shared.
        {"quad", {0, 1, 1, 1, 2, 1, 0, 1, 2, 1, 3, 1}, {0, 1, 2, 3, 4, 5}, 4},
        // A cube's edge: the same position with two normals stays two vertices.
        {"edge", {5, 1, 5, 2, 5, 1}, {0, 1, 2}, 2},
        // Bit for bit: minus zero is not zero.
        {"signed zero", {0.0f, 1, -0.0f, 1, 0.0f, 1}, {0, 1, 2}, 2},
        {"unreferenced", {7, 1, 8, 1, 7, 1}, {0, 0, 0}, 2},
        {"empty", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectWeldedFaithfully(c.vertices, 2, c.indices, c.kept);
    }
}

// Enough vertices for the table to collide: a flat-shaded grid of 40 x 40 quads, each
// triangle with its own corners, welds to one vertex per grid point and normal, as a brute
// force count finds them.
TEST(MeshCacheWeld, AFlatShadedGridWeldsToItsCorners) {
    const int side = 40;
    const size_t stride = 6;  // position and normal
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    auto corner = [&](int x, int z, float up) {
        indices.push_back(uint32_t(vertices.size() / stride));
        vertices.insert(vertices.end(), {float(x), 0, float(z), 0, up, 0});
    };
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            float up = (x + z) % 2 ? 1.0f : 0.5f;  // neighbouring quads face apart
            for (auto [cx, cz] : {std::pair{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}}) corner(x + cx, z + cz, up);
        }
    std::set<std::vector<float>> distinct;
    for (size_t v = 0; v < vertices.size(); v += stride)
        distinct.insert(std::vector<float>(vertices.begin() + long(v), vertices.begin() + long(v + stride)));
    expectWeldedFaithfully(vertices, stride, indices, distinct.size());
    // Each quad keeps at most four of its six corners.
    EXPECT_LE(distinct.size() * 6, vertices.size() / stride * 4);
}

}  // namespace
}  // namespace iw
