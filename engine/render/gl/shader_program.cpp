/*
 * Compiles one source twice, once per stage, and links the results into a program. Failures come
 * back as text carrying the driver's log, and leave the program handle at 0.
 */
#include "engine/render/gl/shader_program.h"

#include <vector>

namespace iw {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char, so an empty log still yields a terminated string.
    std::vector<char> text(size_t(length > 1 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum stage, const char* source, GlDialect dialect, std::string& error) {
    // The version line must come first in GLSL, so the preamble precedes the stage define and the
    // source.
    const char* parts[] = {shaderPreamble(dialect),
                           stage == GL_VERTEX_SHADER ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n",
                           source};
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log has to be read before the shader is deleted. `error` is written only on failure.
        error = (stage == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ") + infoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const char* shaderPreamble(GlDialect dialect) {
    return dialect == GlDialect::Es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    : "#version 330 core\n";
}

ShaderProgram::~ShaderProgram() { release(); }

void ShaderProgram::release() {
    if (id) glDeleteProgram(id);
    id = 0;
}

std::string ShaderProgram::build(const char* name, const char* source, GlDialect dialect) {
    // The old program goes first, so a failed rebuild does not keep the previous one.
    release();
    std::string error;
    GLuint vs = compile(GL_VERTEX_SHADER, source, dialect, error);
    if (!vs) return std::string("shader ") + name + ", " + error;
    GLuint fs = compile(GL_FRAGMENT_SHADER, source, dialect, error);
    if (!fs) {
        // The vertex stage has already compiled and would leak here.
        glDeleteShader(vs);
        return std::string("shader ") + name + ", " + error;
    }
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // Attached shaders are only flagged for deletion; GL frees them when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // Fetch the log before release deletes the program and zeroes id.
        std::string why = std::string("shader ") + name + ", link: " + infoLog(id, true);
        release();
        return why;
    }
    return "";
}

}  // namespace iw
