#pragma once
// A linked GL program built from a ShaderSource, with its uniform locations
// looked up once each. Needs a current GL context.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Engine {

class ShaderSource;

class ShaderProgram {
public:
    // Null with `error` holding the compiler's or linker's report.
    static std::unique_ptr<ShaderProgram> Build(const ShaderSource& source, bool gles, std::string& error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    uint32_t id() const { return _id; }
    // -1 when the program has no such uniform.
    int Uniform(const std::string& name);
    bool backdrop() const { return _backdrop; }

private:
    struct Token {};

public:
    ShaderProgram(Token, uint32_t id, bool backdrop) : _id(id), _backdrop(backdrop) {}

private:
    uint32_t _id = 0;
    bool _backdrop = false;
    std::unordered_map<std::string, int> _uniforms;
};

} // namespace Engine
