/*
 * Lays float attributes out interleaved in one vertex buffer and copies the CPU array into it,
 * reallocating only when the data outgrows it.
 */
#include "engine/render/gl/stream_buffer.h"

namespace iw {

void StreamBuffer::create(std::initializer_list<int> attributeSizes) {
    release();
    stride = 0;
    for (int s : attributeSizes) stride += s;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    GLuint location = 0;
    size_t offset = 0;
    // Sizes {3, 4, 2} give a stride of 9 floats and offsets 0, 3 and 7.
    for (int s : attributeSizes) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, s, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        ++location;
        offset += size_t(s);
    }
    glBindVertexArray(0);
    floats.reserve(4096);
}

void StreamBuffer::release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    vao = vbo = 0;
    // Makes the next non-empty upload() allocate storage, which a new buffer lacks.
    capacity = 0;
}

void StreamBuffer::upload() {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    size_t bytes = floats.size() * sizeof(float);
    if (bytes > capacity) {
        // Doubling leaves room to grow: 4000 bytes reserve 8000, enough until a frame exceeds
        // that.
        capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), floats.data());
}

}  // namespace iw
