/*
 * Compiles two shader stages, links them and hands the program to the caller, who owns it. A
 * failure at either step is logged, its GL objects are deleted and 0 is returned.
 */
#include "engine/render/GlProgram.h"

#include <string>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

GLuint compileStage(GLenum type, const char* body, bool gles, const char* who) {
    // GLSL wants the version directive ahead of everything else, so a body must not bring its own.
    const std::string src =
        std::string(gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         : "#version 330 core\n") +
        body;
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        spdlog::error("{}: shader does not compile: {}", who, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildGlProgram(const char* vertexBody, const char* fragmentBody, bool gles, const char* who) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    const GLuint v = compileStage(GL_VERTEX_SHADER, vertexBody, gles, who);
    const GLuint f = compileStage(GL_FRAGMENT_SHADER, fragmentBody, gles, who);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        spdlog::error("{}: shaders do not link: {}", who, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine
