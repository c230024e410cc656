#include "engine/render/gl/instance_stream.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

// The normals the cofactor matrix carries point the same way as those of the inverse
// transpose, mirroring models included.
TEST(InstanceStream, TheNormalMatrixTurnsNormalsAsTheInverseTransposeDoes) {
    const Mat4 models[] = {
        Mat4(1),
        glm::rotate(Mat4(1), 0.7f, Vec3(0.3f, 1, 0.2f)),
        glm::scale(Mat4(1), Vec3(3, 0.5f, 1)),
        glm::scale(glm::rotate(Mat4(1), 1.2f, Vec3(0, 1, 0)), Vec3(-1, 2, 1)),
        glm::scale(Mat4(1), Vec3(-2, -1, -0.5f)),
    };
    const Vec3 normals[] = {{0, 1, 0}, {1, 0, 0}, glm::normalize(Vec3(1, 1, -1))};
    for (size_t m = 0; m < std::size(models); ++m) {
        glm::mat3 expected = glm::transpose(glm::inverse(glm::mat3(models[m])));
        glm::mat3 got = normalMatrixOf(models[m]);
        for (Vec3 n : normals) {
            Vec3 e = glm::normalize(expected * n), g = glm::normalize(got * n);
            EXPECT_NEAR(glm::dot(e, g), 1.0f, 1e-5f) << "model " << m;
        }
    }
}

}  // namespace
}  // namespace iw
