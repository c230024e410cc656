/*
 * Gathers matrices on the CPU in equal slots, sends them to the current buffer of the ring, and
 * binds one slot's range for a draw. start comes first, as it fits the slot size to the context; a
 * frame then runs beginFrame, add, upload, bind. Slot numbers hold until the next beginFrame.
 */
#include "engine/render/gl/bone_palettes.h"

#include "engine/core/assert.h"
#include "engine/render/gl/instance_stream.h"
#include "engine/render/gl/shaders.h"

#include <algorithm>

namespace iw {

void BonePalettes::start() {
    GLint align = 0;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    size_t bytes = size_t(shaders::kMaxBones) * sizeof(Mat4);
    size_t step = size_t(std::max(align, 1));
    // Rounds up to the alignment: 50 bones of 64 bytes are 3200 bytes, which at an alignment of
    // 256 become 3328, or 52 matrices.
    bytes = (bytes + step - 1) / step * step;
    slotMatrices = (bytes + sizeof(Mat4) - 1) / sizeof(Mat4);
    // A slot of whole matrices must still start on the alignment.
    while (slotMatrices * sizeof(Mat4) % step != 0) ++slotMatrices;
}

void BonePalettes::release() {
    for (int i = 0; i < kRing; ++i) {
        if (buffers[size_t(i)]) glDeleteBuffers(1, &buffers[size_t(i)]);
        buffers[size_t(i)] = 0;
        capacity[size_t(i)] = 0;
    }
    matrices.clear();
    uploadedMatrices = 0;
}

bool BonePalettes::attach(GLuint program) {
    GLuint block = glGetUniformBlockIndex(program, "BonePalette");
    if (block == GL_INVALID_INDEX) return false;
    glUniformBlockBinding(program, block, kBinding);
    return true;
}

void BonePalettes::beginFrame() {
    // A buffer comes round again after three frames, which gives the GPU time to finish reading
    // it.
    current = (current + 1) % kRing;
    matrices.clear();
    uploadedMatrices = 0;
    sentBytes = 0;
}

int BonePalettes::add(std::span<const Mat4> palette) {
    IW_ASSERT(palette.size() <= size_t(shaders::kMaxBones), "a bone palette larger than the shader's");
    int slot = size();
    size_t at = matrices.size();
    // Identity matrices fill the rest of a short palette, so the whole slot is defined and the
    // next one starts aligned.
    matrices.resize(at + slotMatrices, Mat4(1));
    std::copy(palette.begin(), palette.end(), matrices.begin() + std::ptrdiff_t(at));
    return slot;
}

void BonePalettes::upload() {
    size_t i = size_t(current);
    sentBytes += streamInto(GL_UNIFORM_BUFFER, buffers[i], capacity[i], matrices.data(),
                            uploadedMatrices * sizeof(Mat4), matrices.size() * sizeof(Mat4));
    uploadedMatrices = matrices.size();
}

void BonePalettes::bind(int slot) const {
    glBindBufferRange(GL_UNIFORM_BUFFER, kBinding, buffers[size_t(current)],
                      GLintptr(size_t(slot) * slotMatrices * sizeof(Mat4)),
                      GLsizeiptr(size_t(shaders::kMaxBones) * sizeof(Mat4)));
}

}  // namespace iw
