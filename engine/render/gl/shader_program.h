// A linked GLSL program from one source written in the shared subset of GLSL 3.30 and
// GLSL ES 3.00: the version line is chosen for the context, and each stage's source starts
// with a define (VERTEX or FRAGMENT) so both stages live in one text.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl/gl_api.h"

#include <string>

namespace iw {

enum class GlDialect { Desktop, Es };

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Returns "" or the compiler's or linker's complaint, with the program's name.
    std::string build(const char* name, const char* source, GlDialect dialect);
    void use() const { glUseProgram(id); }
    GLuint handle() const { return id; }
    // -1 for a uniform the program does not use; look locations up once, after build.
    GLint uniform(const char* name) const { return glGetUniformLocation(id, name); }
    void release();

private:
    GLuint id = 0;
};

// The version line and precision defaults of a dialect.
const char* shaderPreamble(GlDialect dialect);

inline void setUniform(GLint at, float v) { glUniform1f(at, v); }
inline void setUniform(GLint at, int v) { glUniform1i(at, v); }
inline void setUniform(GLint at, Vec2 v) { glUniform2f(at, v.x, v.y); }
inline void setUniform(GLint at, Vec3 v) { glUniform3f(at, v.x, v.y, v.z); }
inline void setUniform(GLint at, Vec4 v) { glUniform4f(at, v.x, v.y, v.z, v.w); }
inline void setUniform(GLint at, Color c) { glUniform4f(at, c.r, c.g, c.b, c.a); }
inline void setUniform(GLint at, const Mat4& m) { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }

}  // namespace iw
