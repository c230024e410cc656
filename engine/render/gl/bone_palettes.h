// The bone palettes of a frame's skinned figures in one uniform buffer: each figure's palette
// is written once per frame into a slot of its own, uploaded with the others, and bound by
// range for each of its draws (every camera and projector reuses it). Like InstanceStream it
// rotates through a ring of buffers that grow to the largest frame.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl/gl_api.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace iw {

class BonePalettes {
public:
    static constexpr GLuint kBinding = 0;  // the uniform block binding point

    BonePalettes() = default;
    BonePalettes(const BonePalettes&) = delete;
    BonePalettes& operator=(const BonePalettes&) = delete;
    ~BonePalettes() { release(); }

    // Reads the context's offset alignment; the GL context must be current.
    void start();
    void release();
    // Ties a program's "BonePalette" block to the binding point; false if it has none.
    static bool attach(GLuint program);

    void beginFrame();
    // Adds a palette (at most shaders::kMaxBones matrices); returns its slot in this frame.
    int add(std::span<const Mat4> palette);
    int size() const { return int(matrices.size() / slotMatrices); }
    // Sends the palettes added since the last upload of this frame.
    void upload();
    void bind(int slot) const;
    // The bytes sent to the GPU this frame.
    size_t uploadedBytes() const { return sentBytes; }

private:
    static constexpr int kRing = 3;
    std::array<GLuint, kRing> buffers{};
    std::array<size_t, kRing> capacity{};
    int current = 0;
    size_t slotMatrices = 64;  // a slot's size, rounded up to the offset alignment
    size_t uploadedMatrices = 0;
    size_t sentBytes = 0;
    std::vector<Mat4> matrices;
};

}  // namespace iw
