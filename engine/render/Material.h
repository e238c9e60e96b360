#pragma once
// A material: a shader name plus named float and colour properties
// ("_Inverted", "_Size", "_Color", ...) and an optional main texture.
// Renderers share a material unless one asks for its own copy
// (Renderer::material()), so a theme switch can change every sprite through
// one shared material.
//
// Shader names are files under the assets folder: "Sprites/Default" is
// "shaders/Sprites/Default.glsl". Float and colour properties reach the
// shader as uniforms of the same name; "_Color" tints every vertex.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace Engine {

class Material : public Object {
public:
    Material() = default;
    explicit Material(std::string shader) : _shader(std::move(shader)) {}

    const std::string& shader() const { return _shader; }
    void SetShader(std::string shader) { _shader = std::move(shader); }

    // The main colour is the "_Color" property.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }

    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { _floats[name] = value; }
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, const Color& value) { _colors[name] = value; }
    bool HasProperty(const std::string& name) const { return _floats.count(name) || _colors.count(name); }

    // The picture sprites and meshes drawn with this material sample when they
    // bring none of their own (meshes); may be null.
    const std::shared_ptr<Texture>& mainTexture() const { return _mainTexture; }
    void SetMainTexture(std::shared_ptr<Texture> t) { _mainTexture = std::move(t); }

    // Whether two materials draw alike, so that what uses them can go in one
    // draw call: same shader, texture and properties ("_Color" aside, which
    // travels with each vertex).
    bool SameDrawState(const Material& other) const;

    const std::map<std::string, float>& floats() const { return _floats; }
    const std::map<std::string, Color>& colors() const { return _colors; }

    // An independent copy with the same shader and values.
    std::shared_ptr<Material> Clone() const;

private:
    std::string _shader = "Sprites/Default";
    std::map<std::string, float> _floats;
    std::map<std::string, Color> _colors{{"_Color", Colors::White}};
    std::shared_ptr<Texture> _mainTexture;
};

} // namespace Engine
