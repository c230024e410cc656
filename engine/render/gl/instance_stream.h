// The per-instance data of instanced mesh draws: each instance's model matrix, the matrix of
// its normals and the mask of the lights that reach it, at attribute locations 4 to 11. A
// frame's instances go into one of a ring of buffers that grow to the largest frame and are
// then reused, so a steady frame neither allocates nor waits for the GPU to finish with the
// buffer the previous frame drew from.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl/gl_api.h"

#include <array>
#include <cstddef>
#include <vector>

namespace iw {

class InstanceStream {
public:
    static constexpr GLuint kFirstLocation = 4;
    static constexpr int kFloats = 16 + 9 + 1;

    InstanceStream() = default;
    InstanceStream(const InstanceStream&) = delete;
    InstanceStream& operator=(const InstanceStream&) = delete;
    ~InstanceStream() { release(); }

    void release();
    // Starts a frame in the next buffer of the ring.
    void beginFrame();
    // Appends an instance; returns its index in this frame.
    size_t add(const Mat4& model, int lightMask);
    size_t size() const { return floats.size() / kFloats; }
    // Sends the instances added since the last upload of this frame.
    void upload();
    // Points the vertex array's instance attributes at instance `first` of this frame.
    void attach(GLuint vao, size_t first) const;

private:
    static constexpr int kRing = 3;
    std::array<GLuint, kRing> buffers{};
    std::array<size_t, kRing> capacity{};
    int current = 0;
    size_t uploadedFloats = 0;
    std::vector<float> floats;
};

// Sends bytes [sent, total) of `data` into a frame's buffer that only grows: it is made on
// first use, and when too small it is made anew at twice the size and filled from byte 0
// (draws already issued keep the storage they read). Returns the bytes sent now.
size_t streamInto(GLenum target, GLuint& buffer, size_t& capacity, const void* data, size_t sent, size_t total);

// The matrix that carries normals: the inverse transpose of the model's 3 x 3 part, up to a
// positive factor (the shader normalises), from cross products rather than an inverse.
glm::mat3 normalMatrixOf(const Mat4& model);

}  // namespace iw
