#include "engine/render/gl/mesh_cache.h"

#include "engine/render/skinned_mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace iw
