/*
 * Keeps a framebuffer and its colour texture as a pair that Ensure makes and Release frees. Ensure
 * can be called before each use, since an unchanged size returns at once and keeps the contents.
 */
#include "engine/render/RenderTarget.h"

#include <epoxy/gl.h>

namespace Engine {

RenderTarget::~RenderTarget() { Release(); }

void RenderTarget::Release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_texture) glDeleteTextures(1, &_texture);
    // Zeroed names make a second Release, such as the destructor's, do nothing.
    _fbo = _texture = 0;
    _width = _height = 0;
}

bool RenderTarget::Ensure(int width, int height) {
    if (_fbo && width == _width && height == _height) return true;
    Release();
    if (width <= 0 || height <= 0) return false;
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves the default framebuffer bound, not the one bound before the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Release();
        return false;
    }
    // Recorded only once the framebuffer is complete, so a failed target reports 0 x 0.
    _width = width;
    _height = height;
    return true;
}

} // namespace Engine
