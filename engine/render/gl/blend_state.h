// The GL blend state for a material's blend mode, shared by the passes that draw see-through
// surfaces and effects.
#pragma once

#include "engine/render/gl/gl_api.h"
#include "engine/render/material.h"

namespace iw {

inline void setBlend(BlendMode mode) {
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace iw
