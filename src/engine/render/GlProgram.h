#pragma once
// Builds a GL program from a vertex and a fragment shader body. The version line (GLSL 3.30, or
// GLSL ES 3.00 with high precision) is put in front, so one body serves the desktop and phones.

#include <epoxy/gl.h>  // GLuint

namespace engine {

// The linked program, or 0 with the compiler's or linker's message in the log (tagged by who).
GLuint buildGlProgram(const char* vertexBody, const char* fragmentBody, bool gles, const char* who);

}  // namespace engine
