#pragma once
// The text of a shader, read from "shaders/<name>.glsl" under the assets
// folder: one GLSL body for both stages, its vertex part inside
// "#ifdef VERTEX" and its fragment part inside "#ifdef FRAGMENT". The GL side
// puts a "#version 330 core" (desktop) or "#version 300 es" (phones) line and
// the stage's define in front.
//
// A shader that declares "uniform sampler2D _BackdropTex;" samples what has
// been drawn behind it (the UI blur); the renderer gives it that picture,
// and never joins its draws with others.

#include <memory>
#include <string>

namespace Engine {

class ShaderSource {
public:
    // Cached per name; null (and one warning) when the file is missing.
    // Any thread.
    static std::shared_ptr<const ShaderSource> Find(const std::string& name);
    // Whether a shader by that name samples the picture behind it.
    static bool NeedsBackdrop(const std::string& name);
    // Forget what was read (tests, asset reloads).
    static void ClearCache();

    std::string name;
    std::string body;
    bool backdrop = false;

    // The full text for one stage.
    std::string StageText(bool vertex, bool gles) const;
};

} // namespace Engine
