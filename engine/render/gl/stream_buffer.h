// A vertex array whose vertices are written anew every frame (lines, particles, sprites, the
// UI): the CPU array and the GPU buffer grow to the largest frame and are then reused, so a
// steady frame allocates nothing.
#pragma once

#include "engine/render/gl/gl_api.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace iw {

class StreamBuffer {
public:
    StreamBuffer() = default;
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    ~StreamBuffer() { release(); }

    // Floats per attribute, at locations 0, 1, 2 ...
    void create(std::initializer_list<int> attributeSizes);
    void release();

    std::vector<float>& data() { return floats; }
    int floatsPerVertex() const { return stride; }
    GLsizei vertexCount() const { return GLsizei(floats.size() / size_t(stride)); }
    // Sends the floats written since clear() to the GPU.
    void upload();
    void bindArray() const { glBindVertexArray(vao); }
    void clear() { floats.clear(); }

private:
    GLuint vao = 0, vbo = 0;
    int stride = 0;
    size_t capacity = 0;
    std::vector<float> floats;
};

}  // namespace iw
