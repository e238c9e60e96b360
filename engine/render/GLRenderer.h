#pragma once
// Draws the loaded scenes through the main camera with OpenGL, once a frame
// (the Runtime's Render step). It is added by the window and the screenshot
// tool, never by default: headless runs, tests and the bot have no GL.
//
// Each frame goes into an off-screen picture the size of the Screen, which
// is then copied to the window (if there is one) and can be read back for
// screenshots. Needs the window's GL context to be current.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/SceneDrawList.h"
#include "engine/render/SpriteBatcher.h"

#include <glm/mat4x4.hpp>
#include "engine/render/TextureCache.h"

namespace Engine {

class Camera;
class ShaderProgram;
class Window;

class GLRenderer : public Subsystem {
public:
    struct Stats {
        int drawCalls = 0;
        int batches = 0;
        int items = 0;
        int vertices = 0;
        int culled = 0;
        int overlayItems = 0; // interface items drawn over the map
    };

    // `window` is where frames are shown; null draws off-screen only.
    explicit GLRenderer(Window* window, bool gles = false);
    ~GLRenderer() override;

    void Render() override;

    // A draw the first frame makes: its shader, and whether it draws from a
    // one-channel (coverage) picture such as a glyph page, else a colour one.
    struct FirstDraw {
        std::string shader;
        bool coverage = false;
    };
    // Gets the GL side of a first frame done ahead of it: the frame picture
    // at `width` x `height`, each of `draws` compiled and drawn once (a
    // software GL builds its drawing code on a shader's first draw from a
    // kind of picture), and the first copy to the window. Runs on the thread
    // that opens the window, so it touches nothing but this renderer and GL.
    void Prepare(int width, int height, const std::vector<FirstDraw>& draws);

    // Shows each frame in the window as soon as it is drawn (the window's
    // swap, at the end of Render), before the rest of the frame's end (a
    // scene loading in the background prepares its pictures there); the
    // first shown notes the start's "first frame drawn". Off, the owner
    // swaps.
    void SetSwapsWindow(bool swaps) { _swapsWindow = swaps; }

    // Skipping frames keeps a fast-forward cheap; the world runs the same.
    void SetEnabled(bool enabled) { _enabled = enabled; }
    bool enabled() const { return _enabled; }

    // Waits until the GL has drawn all it was asked to (for timing frames).
    void Finish();

    // The last frame drawn, straight alpha, rows from the top.
    PixelImage ReadFrame() const;
    const Stats& stats() const { return _stats; }
    TextureCache& textures() { return _cache; }

    // The camera frames are drawn through: the main camera, else the first
    // enabled camera of the loaded scenes with the lowest depth.
    static Camera* FindCamera();

private:
    ShaderProgram* ProgramFor(const std::string& shader);
    ShaderProgram* Fallback();
    ShaderProgram* PresentProgram();
    // Compiles one of the renderer's own programs (no asset behind it) and
    // keeps it with the others; null, with the reason in `error`, when the
    // driver refuses it.
    ShaderProgram* BuildBuiltIn(const char* name, const char* body, std::string& error);
    void UploadPages();
    uint32_t TextureFor(const DrawBatch& batch, const SpriteBatcher& batcher);
    uint32_t PrepareBackdrop(float size);
    void WarmUpBackdrop();
    void DrawBatches(const SpriteBatcher& batcher, const glm::mat4& viewProj);
    void DrawOverlay();
    void Present();
    void DrawFrame();

    Window* _window;
    bool _gles;
    bool _enabled = true;
    bool _swapsWindow = false;
    bool _shown = false; // a frame was swapped to the window
    TextureCache _cache;
    SceneDrawList _drawList{_cache};
    SpriteBatcher _overlay;
    std::map<std::string, ShaderProgram*> _byName;
    std::vector<std::unique_ptr<ShaderProgram>> _programs;
    ShaderProgram* _default = nullptr;
    bool _fallbackTried = false;
    ShaderProgram* _blurPass = nullptr;
    bool _blurPassTried = false;
    ShaderProgram* _present = nullptr;
    bool _presentTried = false;
    // Frames drawn, counted up to the one that warms up the blur (see Render).
    int _framesDrawn = 0;
    struct PageTexture {
        uint32_t id = 0;
        int version = -1;
        int width = 0, height = 0;
    };
    uint32_t _copyFramebuffer = 0;
    std::vector<PageTexture> _pages;
    struct DynamicTexture {
        uint32_t id = 0;
        int version = -1;
        std::weak_ptr<Texture> owner;
        int width = 0, height = 0, channels = 0;
    };
    std::map<const Texture*, DynamicTexture> _dynamic;
    // Per program: the material properties last written (true for colours).
    std::map<const ShaderProgram*, std::map<std::string, bool>> _setUniforms;
    uint32_t _vao = 0, _emptyVao = 0, _vbo = 0, _ibo = 0;
    RenderTarget _frame, _blurA, _blurB;
    Stats _stats;
};

} // namespace Engine
