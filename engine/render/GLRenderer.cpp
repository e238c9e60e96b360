#include "engine/render/GLRenderer.h"
#include "engine/platform/ResidentPages.h"
#include "engine/render/PictureLoading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StartMarks.h"
#include "engine/render/Camera.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Window.h"
#include "engine/render/WindowStart.h"

namespace Engine {
namespace {

// Used when the assets' own sprite shader is missing or does not compile,
// so a broken shader file never leaves the screen empty.
const char* kFallbackShader = R"(
#ifdef VERTEX
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_TexCoord;
layout(location = 2) in vec4 a_Color;
uniform mat4 _ViewProj;
out vec2 v_TexCoord;
out vec4 v_Color;
void main() {
    v_TexCoord = a_TexCoord;
    v_Color = a_Color;
    gl_Position = _ViewProj * vec4(a_Position, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_TexCoord;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform float _Inverted;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_TexCoord) * vec4(v_Color.rgb * v_Color.a, v_Color.a);
    c.rgb = mix(c.rgb, vec3(c.a) - c.rgb, clamp(_Inverted, 0.0, 1.0));
    fragColor = c;
}
#endif
)";

// Copies the frame picture to the window: one triangle over the whole
// window. Drawn with a program of our own rather than a framebuffer blit:
// a software GL builds the blit's drawing code afresh in every run (30-40 ms
// at the first copy), while a program's code comes from its shader cache.
const char* kPresentShader = R"(
#ifdef VERTEX
out vec2 v_TexCoord;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_TexCoord = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_TexCoord;
uniform sampler2D _Frame;
uniform int _SameSize;
out vec4 fragColor;
void main() {
    // At the same size each window pixel is its own frame pixel, unfiltered.
    fragColor = _SameSize != 0 ? texelFetch(_Frame, ivec2(gl_FragCoord.xy), 0) : texture(_Frame, v_TexCoord);
}
#endif
)";

constexpr int kMaxBlurRadius = 32;

void SetTextureParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A one-channel picture is coverage: the texture reads as white with that
// coverage in alpha, as a colour picture of it would.
void Upload(const PixelImage& image) {
    const bool coverage = image.channels() == 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, coverage ? 1 : 4);
    glTexImage2D(GL_TEXTURE_2D, 0, coverage ? GL_R8 : GL_RGBA8, image.width(), image.height(), 0, coverage ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, image.data());
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    const GLint straight[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    for (int i = 0; i < 4; ++i)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + i, coverage ? swizzle[i] : straight[i]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Sends the rectangle `r` of `image` into the bound texture at the same place.
void UploadPart(const PixelImage& image, const PixelRect& r, int atX, int atY) {
    const bool coverage = image.channels() == 1;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, image.width());
    glTexSubImage2D(GL_TEXTURE_2D, 0, atX, atY, r.width, r.height, coverage ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                    image.pixel(r.x, r.y));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void FindCameras(GameObject& object, Camera*& best) {
    if (!object.activeInHierarchy()) return;
    if (auto* c = object.GetComponent<Camera>(); c && c->enabled() && (!best || c->depth < best->depth)) best = c;
    for (Transform* child : object.transform().children()) FindCameras(child->gameObject(), best);
}

} // namespace

GLRenderer::GLRenderer(Window* window, bool gles)
    : _window(window), _gles(window ? window->gles() : gles), _cache(2048, RasterCache::DefaultFolder()) {
    // A quarter of a second at 60 frames a second: long enough that an
    // element scaling in is drawn sharp once it settles, not at each step.
    _cache.SetSettleFrames(15);
    // The driver's compiler code (see there). Not while a window opens on
    // its own thread: its start would map that code again and again (see
    // WindowStart).
    if (!WindowStart::OnOpeningThread()) ResidentPages::StartTrimming();
    glGenVertexArrays(1, &_vao);
    glGenVertexArrays(1, &_emptyVao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(RenderVertex), reinterpret_cast<void*>(offsetof(RenderVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RenderVertex), reinterpret_cast<void*>(offsetof(RenderVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RenderVertex), reinterpret_cast<void*>(offsetof(RenderVertex, r)));
    glBindVertexArray(0);

}

ShaderProgram* GLRenderer::Fallback() {
    // Built only when an asset shader is missing or broken: every program
    // costs the GL driver memory for the rest of the run.
    if (_fallbackTried) return _default;
    _fallbackTried = true;
    std::string error;
    _default = BuildBuiltIn("Sprites/Default (built in)", kFallbackShader, error);
    if (!_default) Log::Error("The built-in sprite shader does not compile: " + error);
    return _default;
}

ShaderProgram* GLRenderer::BuildBuiltIn(const char* name, const char* body, std::string& error) {
    ShaderSource source;
    source.name = name;
    source.body = body;
    auto program = ShaderProgram::Build(source, _gles, error);
    if (!program) return nullptr;
    _programs.push_back(std::move(program));
    return _programs.back().get();
}

GLRenderer::~GLRenderer() {
    if (_window) _window->MakeCurrent();
    // Without a current context there is nothing left to free (the window
    // went first and took its GL objects along).
    if (!SDL_GL_GetCurrentContext()) return;
    for (const auto& p : _pages)
        if (p.id) glDeleteTextures(1, &p.id);
    for (const auto& [key, d] : _dynamic)
        if (d.id) glDeleteTextures(1, &d.id);
    if (_copyFramebuffer) glDeleteFramebuffers(1, &_copyFramebuffer);
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_ibo);
    glDeleteVertexArrays(1, &_vao);
    glDeleteVertexArrays(1, &_emptyVao);
}

Camera* GLRenderer::FindCamera() {
    if (Camera* main = Camera::main()) return main;
    Camera* best = nullptr;
    if (Runtime::HasCurrent())
        for (Scene* scene : Runtime::Current().loadedScenes())
            for (GameObject* root : scene->GetRootGameObjects()) FindCameras(*root, best);
    return best;
}

ShaderProgram* GLRenderer::ProgramFor(const std::string& shader) {
    if (const auto it = _byName.find(shader); it != _byName.end()) return it->second ? it->second : Fallback();
    ShaderProgram* found = nullptr;
    if (const auto source = ShaderSource::Find(shader)) {
        std::string error;
        if (auto program = ShaderProgram::Build(*source, _gles, error)) {
            found = program.get();
            _programs.push_back(std::move(program));
        } else {
            Log::Error("Shader '" + shader + "' does not compile; drawing with the default sprite shader. " + error);
        }
    }
    if (!found && shader != "Sprites/Default") found = ProgramFor("Sprites/Default");
    if (!found) found = Fallback();
    _byName[shader] = found;
    return found;
}

void GLRenderer::UploadPages() {
    TextureAtlas& atlas = _cache.atlas();
    if (static_cast<int>(_pages.size()) < atlas.pageCount()) _pages.resize(static_cast<size_t>(atlas.pageCount()));
    for (int i = 0; i < atlas.pageCount(); ++i) {
        PageTexture& p = _pages[static_cast<size_t>(i)];
        if (p.version == atlas.pageVersion(i)) continue;
        const int w = atlas.pageWidth(i), h = atlas.pageHeight(i);
        if (!p.id || p.width != w || p.height != h) {
            uint32_t fresh = 0;
            glGenTextures(1, &fresh);
            glBindTexture(GL_TEXTURE_2D, fresh);
            SetTextureParameters();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            if (p.id) {
                // The page grew: what it held moves over on the GPU (the
                // atlas keeps no copy of its own).
                GLint readBefore = 0;
                glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
                if (!_copyFramebuffer) glGenFramebuffers(1, &_copyFramebuffer);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, _copyFramebuffer);
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.id, 0);
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, std::min(p.width, w), std::min(p.height, h));
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
                glDeleteTextures(1, &p.id);
            }
            p.id = fresh;
            p.width = w;
            p.height = h;
        }
        glBindTexture(GL_TEXTURE_2D, p.id);
        for (const auto& patch : atlas.TakePatches(i))
            UploadPart(patch.image, {0, 0, patch.image.width(), patch.image.height()}, patch.x, patch.y);
        p.version = atlas.pageVersion(i);
    }
}

uint32_t GLRenderer::TextureFor(const DrawBatch& batch, const SpriteBatcher& batcher) {
    if (!batch.texture.texture) {
        const auto page = static_cast<size_t>(batch.texture.atlasPage);
        return page < _pages.size() ? _pages[page].id : 0;
    }
    // The material's own picture, or one the batcher keeps for this frame.
    std::shared_ptr<Texture> owner = batch.material->mainTexture();
    if (!owner || owner.get() != batch.texture.texture) {
        owner.reset();
        for (const auto& t : batcher.textures())
            if (t.get() == batch.texture.texture) owner = t;
    }
    if (!owner) return 0;
    DynamicTexture& d = _dynamic[owner.get()];
    if (d.owner.lock() != owner) d = DynamicTexture{d.id, -1, owner};
    if (d.version != owner->version()) {
        const PixelImage& pixels = owner->pixels();
        // Only the part that changed, when this texture already holds all
        // the rest (a glyph page gains a few glyphs at a time).
        const bool same = d.id && d.width == pixels.width() && d.height == pixels.height() && d.channels == pixels.channels();
        if (!d.id) glGenTextures(1, &d.id);
        glBindTexture(GL_TEXTURE_2D, d.id);
        if (same && d.version >= owner->changedSince()) {
            const PixelRect& r = owner->changed();
            if (!r.empty()) UploadPart(pixels, r, r.x, r.y);
        } else {
            SetTextureParameters();
            Upload(pixels);
            d.width = pixels.width();
            d.height = pixels.height();
            d.channels = pixels.channels();
        }
        owner->MarkUploaded();
        d.version = owner->version();
    }
    return d.id;
}

uint32_t GLRenderer::PrepareBackdrop(float size) {
    const int w = _frame.width(), h = _frame.height();
    const float sigma = std::max(0.0f, size) * static_cast<float>(h) / 960.0f;
    // Blurs run on a smaller copy (a quarter of the frame's memory, or less
    // for wide ones); the result is the same to the eye and a fraction of
    // the work. Only a blur fading in from nothing shows the copy's own
    // slight softening, for its first few frames.
    const int k = sigma > 8.0f ? 4 : 2;
    const int bw = std::max(1, w / k), bh = std::max(1, h / k);
    if (!_blurA.Ensure(bw, bh) || !_blurB.Ensure(bw, bh)) return 0;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _blurA.framebuffer());
    glBlitFramebuffer(0, 0, w, h, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);

    if (!_blurPassTried) {
        _blurPassTried = true;
        if (const auto source = ShaderSource::Find("Hidden/BlurPass")) {
            std::string error;
            if (auto program = ShaderProgram::Build(*source, _gles, error)) {
                _blurPass = program.get();
                _programs.push_back(std::move(program));
            } else {
                Log::Error("The blur shader does not compile; backdrops stay sharp. " + error);
            }
        }
    }
    const float sigmaTexels = sigma / static_cast<float>(k);
    if (_blurPass && sigmaTexels >= 0.3f) {
        const int radius = std::min(kMaxBlurRadius, static_cast<int>(std::ceil(sigmaTexels * 3.0f)));
        glDisable(GL_BLEND);
        glUseProgram(_blurPass->id());
        glBindVertexArray(_emptyVao);
        glViewport(0, 0, bw, bh);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(_blurPass->Uniform("_Source"), 0);
        glUniform1f(_blurPass->Uniform("_Sigma"), sigmaTexels);
        glUniform1i(_blurPass->Uniform("_Radius"), radius);
        const struct {
            RenderTarget& from;
            RenderTarget& to;
            float dx, dy;
        } passes[] = {{_blurA, _blurB, 1.0f / static_cast<float>(bw), 0.0f}, {_blurB, _blurA, 0.0f, 1.0f / static_cast<float>(bh)}};
        for (const auto& pass : passes) {
            glBindFramebuffer(GL_FRAMEBUFFER, pass.to.framebuffer());
            glBindTexture(GL_TEXTURE_2D, pass.from.texture());
            glUniform2f(_blurPass->Uniform("_Step"), pass.dx, pass.dy);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++_stats.drawCalls;
        }
        glEnable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer());
    glViewport(0, 0, w, h);
    glBindVertexArray(_vao);
    return _blurA.texture();
}

void GLRenderer::DrawBatches(const SpriteBatcher& batcher, const glm::mat4& viewProj) {
    _stats.batches += static_cast<int>(batcher.batches().size());
    _stats.vertices += static_cast<int>(batcher.vertices().size());
    if (batcher.batches().empty()) return;

    UploadPages();
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batcher.vertices().size() * sizeof(RenderVertex)),
                 batcher.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batcher.indices().size() * sizeof(uint32_t)),
                 batcher.indices().data(), GL_STREAM_DRAW);

    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    for (const DrawBatch& batch : batcher.batches()) {
        uint32_t backdrop = 0;
        if (batch.backdrop) backdrop = PrepareBackdrop(batch.material->GetFloat("_Size"));
        ShaderProgram* found = ProgramFor(batch.material->shader());
        if (!found) continue; // no shader compiles at all; said once
        ShaderProgram& program = *found;
        glUseProgram(program.id());
        glUniformMatrix4fv(program.Uniform("_ViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform1i(program.Uniform("_MainTex"), 0);
        glUniform2f(program.Uniform("_ScreenSize"), static_cast<float>(_frame.width()), static_cast<float>(_frame.height()));
        // Uniforms keep their values between draws; a property the last
        // material of this program had and this one lacks goes back to 0.
        auto& previous = _setUniforms[&program];
        std::map<std::string, bool> now;
        for (const auto& [name, value] : batch.material->floats())
            if (const int loc = program.Uniform(name); loc >= 0) {
                glUniform1f(loc, value);
                now[name] = false;
            }
        for (const auto& [name, value] : batch.material->colors()) {
            if (name == "_Color") continue; // carried by the vertices
            if (const int loc = program.Uniform(name); loc >= 0) {
                glUniform4f(loc, value.r, value.g, value.b, value.a);
                now[name] = true;
            }
        }
        for (const auto& [name, isColor] : previous)
            if (!now.count(name)) {
                const int loc = program.Uniform(name);
                if (isColor) glUniform4f(loc, 0, 0, 0, 0);
                else glUniform1f(loc, 0.0f);
            }
        previous = std::move(now);
        if (program.backdrop()) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, backdrop);
            glUniform1i(program.Uniform("_BackdropTex"), 1);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(batch, batcher));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        ++_stats.drawCalls;
    }
    glBindVertexArray(0);
}

void GLRenderer::DrawOverlay() {
    ScreenOverlay* overlay = ScreenOverlay::Current();
    if (!overlay) return;
    _overlay.Clear();
    _cache.BeginDeferring();
    overlay->BuildOverlay(_overlay, _cache);
    if (_cache.LoadDeferred()) {
        _overlay.Clear();
        overlay->BuildOverlay(_overlay, _cache);
    }
    _overlay.Build();
    _stats.overlayItems = static_cast<int>(_overlay.items().size());
    // Screen pixels, origin at the bottom-left corner.
    const float w = static_cast<float>(_frame.width()), h = static_cast<float>(_frame.height());
    glm::mat4 ortho(1.0f);
    ortho[0][0] = 2.0f / w;
    ortho[1][1] = 2.0f / h;
    ortho[3][0] = -1.0f;
    ortho[3][1] = -1.0f;
    DrawBatches(_overlay, ortho);
}

void GLRenderer::Prepare(int width, int height, const std::vector<FirstDraw>& draws) {
    if (!_frame.Ensure(width, height)) return;
    // The frame picture and the window's own are cleared and sent to the
    // rasteriser first: its threads then write those pages for the first
    // time beside the compiling below, not at the end of the start. (With a
    // thread per core, their first writes into one 2 MB picture queue on the
    // same page-table lock: 8-10 ms of every core here.)
    glClearColor(0, 0, 0, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer());
    glViewport(0, 0, _frame.width(), _frame.height());
    glClear(GL_COLOR_BUFFER_BIT);
    if (_window && _window->visible()) {
        int dw = 0, dh = 0;
        _window->DrawableSize(dw, dh);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glFlush();
    // One small quad per shader, on the kind of picture it draws from
    // (colour pages, one-channel glyph pages), in the blend state of every
    // draw: the software GL builds drawing code per shader and kind of
    // picture (the pages themselves go up with the first frame, once its
    // pictures are in).
    uint32_t textures[2] = {0, 0};
    glGenTextures(2, textures);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        SetTextureParameters();
        PixelImage picture(4, 4, i == 0 ? 4 : 1);
        picture.Fill(255, 255, 255, 255);
        Upload(picture);
    }
    const RenderVertex quad[4] = {
        {-1.0f, -1.0f, 0.5f, 0.5f, 255, 255, 255, 255},
        {-0.9f, -1.0f, 0.5f, 0.5f, 255, 255, 255, 255},
        {-0.9f, -0.9f, 0.5f, 0.5f, 255, 255, 255, 255},
        {-1.0f, -0.9f, 0.5f, 0.5f, 255, 255, 255, 255},
    };
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer());
    glViewport(0, 0, _frame.width(), _frame.height());
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const glm::mat4 identity(1.0f);
    for (const auto& draw : draws) ProgramFor(draw.shader);
    StartMarks::Note("shaders compiled");
    for (const auto& draw : draws) {
        ShaderProgram* program = ProgramFor(draw.shader);
        if (!program) continue;
        glUseProgram(program->id());
        glUniformMatrix4fv(program->Uniform("_ViewProj"), 1, GL_FALSE, glm::value_ptr(identity));
        glUniform1i(program->Uniform("_MainTex"), 0);
        glUniform2f(program->Uniform("_ScreenSize"), static_cast<float>(_frame.width()), static_cast<float>(_frame.height()));
        if (program->backdrop()) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, textures[0]);
            glUniform1i(program->Uniform("_BackdropTex"), 1);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures[draw.coverage ? 1 : 0]);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    StartMarks::Note("shaders drawn");
    // Uniforms written here are no material's: the first real draw of each
    // program sets its own.
    _setUniforms.clear();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The copy to the window (its first one makes the window's buffers).
    // Nothing waits for the drawing to end: the first frame queues behind it.
    Present();
    StartMarks::Note("first copy to the window");
    glDeleteTextures(2, textures);
}

ShaderProgram* GLRenderer::PresentProgram() {
    if (_presentTried) return _present;
    _presentTried = true;
    std::string error;
    _present = BuildBuiltIn("window copy (built in)", kPresentShader, error);
    if (!_present) Log::Warning("The window copy does not compile; copying with a framebuffer blit. " + error);
    return _present;
}

void GLRenderer::Present() {
    if (!_window || !_window->visible()) return;
    int dw = 0, dh = 0;
    _window->DrawableSize(dw, dh);
    const bool sameSize = dw == _frame.width() && dh == _frame.height();
    if (ShaderProgram* copy = PresentProgram()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glDisable(GL_BLEND);
        glUseProgram(copy->id());
        glUniform1i(copy->Uniform("_Frame"), 0);
        glUniform1i(copy->Uniform("_SameSize"), sameSize ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _frame.texture());
        glBindVertexArray(_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glEnable(GL_BLEND);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A copy of the same size needs no filtering.
    glBlitFramebuffer(0, 0, _frame.width(), _frame.height(), 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GLRenderer::Render() {
    DrawFrame();
    if (!_swapsWindow || !_window) return;
    _window->Swap();
    if (!_shown) {
        _shown = true;
        StartMarks::Note("first frame drawn");
    }
}

void GLRenderer::DrawFrame() {
    if (!_enabled) return;
    if (_window) _window->MakeCurrent();
    _stats = {};
    if (!_frame.Ensure(Screen::width(), Screen::height())) {
        Log::Error("The frame picture could not be made at " + std::to_string(Screen::width()) + "x" +
                   std::to_string(Screen::height()) + ".");
        _enabled = false;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _frame.framebuffer());
    glViewport(0, 0, _frame.width(), _frame.height());
    // The software rasteriser compiles a program's code at its first draw,
    // and the blur behind the pages is heavy to compile. It is done a few
    // frames in (after the first picture is up, before any page or scene
    // switch), instead of in the frame where the first page opens; drawn
    // before the frame is cleared, it leaves nothing on the picture.
    if (_framesDrawn == 2 && !_blurPassTried) WarmUpBackdrop();
    _cache.NextFrame();
    // Under a full-screen cover, pictures the scene lacks are decoded in the
    // background instead of in this frame (the cover waits for them).
    _cache.SetDecodeInBackground(PictureLoading::ScreenCovered());
    Camera* camera = FindCamera();
    const Color bg = camera ? camera->backgroundColor : Colors::Black;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (camera) {
        // Pictures first seen this frame load together (in parallel), then
        // the list is built again with all of them in the atlas.
        _cache.BeginDeferring();
        _drawList.Build(*camera);
        if (_cache.LoadDeferred()) _drawList.Build(*camera);
        _stats.items = static_cast<int>(_drawList.batcher().items().size());
        _stats.culled = _drawList.culled();
        DrawBatches(_drawList.batcher(), camera->projectionMatrix() * camera->worldToCameraMatrix());
    }
    DrawOverlay();
    Present();
    if (_framesDrawn < 3) ++_framesDrawn;
}

void GLRenderer::WarmUpBackdrop() {
    // One small see-through quad drawn the way a page's blurred backdrop is
    // drawn: that compiles both the blur passes and the draw that shows
    // their result, for the frame's own picture format and blending.
    const Stats kept = _stats;
    Material blur("UI/Blur");
    blur.SetFloat("_Size", 16.0f);
    SpriteBatcher batcher;
    RenderVertex quad[4];
    const float corners[4][2] = {{-1.0f, -1.0f}, {-0.9f, -1.0f}, {-0.9f, -0.9f}, {-1.0f, -0.9f}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].a = 0;
    }
    const uint32_t first = batcher.AddVertices(quad, 4);
    const uint32_t indices[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
    batcher.AddItem(0, 0.0f, blur, TextureKey{0, nullptr}, true, indices, 6);
    batcher.Build();
    DrawBatches(batcher, glm::mat4(1.0f));
    _stats = kept;
}

void GLRenderer::Finish() {
    if (_window) _window->MakeCurrent();
    glFinish();
}

PixelImage GLRenderer::ReadFrame() const {
    PixelImage out(_frame.width(), _frame.height());
    if (out.empty()) return out;
    if (_window) _window->MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> raw(static_cast<size_t>(out.width()) * out.height() * 4);
    glReadPixels(0, 0, out.width(), out.height(), GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; colours are premultiplied.
    const size_t row = static_cast<size_t>(out.width()) * 4;
    for (int y = 0; y < out.height(); ++y) {
        const uint8_t* src = raw.data() + static_cast<size_t>(out.height() - 1 - y) * row;
        uint8_t* dst = out.pixel(0, y);
        for (int x = 0; x < out.width(); ++x) {
            const uint8_t* s = src + x * 4;
            uint8_t* d = dst + x * 4;
            const unsigned a = s[3];
            for (int c = 0; c < 3; ++c)
                d[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (s[c] * 255u + a / 2) / a));
            d[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

} // namespace Engine
