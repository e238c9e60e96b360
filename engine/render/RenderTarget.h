#pragma once
// An off-screen picture the renderer draws into (a GL framebuffer with one
// RGBA colour texture), remade when its size changes. Needs a current GL
// context.

#include <cstdint>

namespace Engine {

class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Makes (or remakes) the target at this size; true when it is usable.
    bool Ensure(int width, int height);
    void Release();

    uint32_t framebuffer() const { return _fbo; }
    uint32_t texture() const { return _texture; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    uint32_t _fbo = 0;
    uint32_t _texture = 0;
    int _width = 0;
    int _height = 0;
};

} // namespace Engine
