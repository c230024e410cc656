/*
 * Gathers a frame's instances in one CPU array and copies them into the ring's current buffer,
 * from which instanced draws read them as vertex attributes. Call beginFrame first, then add, then
 * upload before the draws that read those instances; add and upload may alternate, since upload
 * sends only what was added since. attach takes an index that add returned.
 */
#include "engine/render/gl/instance_stream.h"

#include <cstring>

namespace iw {

glm::mat3 normalMatrixOf(const Mat4& model) {
    Vec3 a(model[0]), b(model[1]), c(model[2]);
    // A scale of (2, 1, 1) gives the diagonal (1, 2, 2), which is the inverse transpose (0.5, 1,
    // 1) times the determinant 2. Nothing is divided, so a flattened model still gives finite
    // numbers.
    glm::mat3 cofactor(glm::cross(b, c), glm::cross(c, a), glm::cross(a, b));
    // The cofactors are the inverse transpose times the determinant: a mirroring model would
    // turn the normals inward.
    return glm::dot(a, glm::cross(b, c)) < 0 ? -cofactor : cofactor;
}

void InstanceStream::release() {
    for (int i = 0; i < kRing; ++i) {
        if (buffers[size_t(i)]) glDeleteBuffers(1, &buffers[size_t(i)]);
        buffers[size_t(i)] = 0;
        capacity[size_t(i)] = 0;
    }
    floats.clear();
    uploadedFloats = 0;
}

void InstanceStream::beginFrame() {
    current = (current + 1) % kRing;
    floats.clear();
    uploadedFloats = 0;
    if (floats.capacity() == 0) floats.reserve(size_t(kFloats) * 1024);
}

size_t InstanceStream::add(const Mat4& model, int lightMask) {
    size_t index = size();
    glm::mat3 n = normalMatrixOf(model);
    size_t at = floats.size();
    floats.resize(at + kFloats);
    float* f = floats.data() + at;
    std::memcpy(f, &model[0][0], 16 * sizeof(float));
    std::memcpy(f + 16, &n[0][0], 9 * sizeof(float));
    f[25] = float(lightMask);
    return index;
}

size_t streamInto(GLenum target, GLuint& buffer, size_t& capacity, const void* data, size_t sent, size_t total) {
    if (total == sent) return 0;
    if (!buffer) glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    // From capacity 0, a total of 1040 bytes makes 2080; a later total of 2600 makes 5200 and
    // resends all 2600, because the new storage holds none of the earlier bytes. The buffer keeps
    // its name, so vertex arrays that refer to it need no change.
    if (total > capacity) {
        capacity = total * 2;
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
        sent = 0;
    }
    glBufferSubData(target, GLintptr(sent), GLsizeiptr(total - sent), static_cast<const char*>(data) + sent);
    return total - sent;
}

void InstanceStream::upload() {
    size_t i = size_t(current);
    streamInto(GL_ARRAY_BUFFER, buffers[i], capacity[i], floats.data(), uploadedFloats * sizeof(float),
               floats.size() * sizeof(float));
    uploadedFloats = floats.size();
}

void InstanceStream::attach(GLuint vao, size_t first) const {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[size_t(current)]);
    const GLsizei stride = kFloats * sizeof(float);
    const size_t base = first * size_t(stride);
    // Four columns of the model, three of the normal matrix, the light mask.
    const int sizes[] = {4, 4, 4, 4, 3, 3, 3, 1};
    size_t offset = 0;
    // The running offset puts the normal matrix at float 16 and the mask at float 25: for first =
    // 10, base is 1040 bytes and the mask is read at byte 1140. Divisor 1 advances the data once
    // per instance, not per vertex.
    for (GLuint k = 0; k < 8; ++k) {
        GLuint location = kFirstLocation + k;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, sizes[k], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + offset * sizeof(float)));
        glVertexAttribDivisor(location, 1);
        offset += size_t(sizes[k]);
    }
}

}  // namespace iw
