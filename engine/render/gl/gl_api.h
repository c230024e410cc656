// The OpenGL the renderer may call: the OpenGL ES 3.0 API, which an OpenGL 3.3 core context
// offers under the same names. Declaring only ES 3.0 keeps the desktop build to what phones
// have; calls from later desktop versions do not compile. (Avoid glClearDepthf,
// glDepthRangef and the binary-program calls: ES 3.0 has them, desktop 3.3 does not.)
// Only files of engine/render/gl and engine/platform include this.
#pragma once

#include <GLES3/gl3.h>
