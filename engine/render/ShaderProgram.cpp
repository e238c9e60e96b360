/*
 * Compiles the two stages of a ShaderSource, links them and wraps the program id in an object that
 * deletes it when destroyed. Build runs the steps in order and stops at the first failure,
 * deleting the GL objects made so far and passing the log back through error.
 */
#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/ShaderSource.h"

namespace Engine {
namespace {

// Returns 0 on failure, which GL never uses as a shader name, and writes error only then.
GLuint Compile(GLenum stage, const std::string& text, std::string& error) {
    const GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte is kept, so log.data() is a terminated string even when the driver
    // reports no log.
    std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + log.data();
    glDeleteShader(shader);
    return 0;
}

} // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Build(const ShaderSource& source, bool gles, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, source.StageText(true, gles), error);
    if (!vs) return nullptr;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, source.StageText(false, gles), error);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached, the stages' compiled text is freed now rather than kept
    // with the program for the rest of the run.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return nullptr;
    }
    // Token is private to the class, so the constructor can be public for make_unique while only
    // the class itself can name that argument.
    return std::make_unique<ShaderProgram>(Token{}, program, source.backdrop);
}

ShaderProgram::~ShaderProgram() {
    if (_id) glDeleteProgram(_id);
}

// A result of -1 is remembered too, so an absent uniform costs one GL query; GL ignores uniform
// writes to location -1.
int ShaderProgram::Uniform(const std::string& name) {
    if (const auto it = _uniforms.find(name); it != _uniforms.end()) return it->second;
    const int loc = glGetUniformLocation(_id, name.c_str());
    _uniforms.emplace(name, loc);
    return loc;
}

} // namespace Engine
