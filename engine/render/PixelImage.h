#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the top, colour
// premultiplied by alpha (what the sprite shaders blend with, and what keeps
// filtered edges free of dark fringes).

#include <cstdint>
#include <vector>

namespace Engine {

class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height) : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height * 4, 0) {}

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width <= 0 || _height <= 0; }

    uint8_t* data() { return _pixels.data(); }
    const uint8_t* data() const { return _pixels.data(); }
    uint8_t* pixel(int x, int y) { return _pixels.data() + (static_cast<size_t>(y) * _width + x) * 4; }
    const uint8_t* pixel(int x, int y) const { return _pixels.data() + (static_cast<size_t>(y) * _width + x) * 4; }

    void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        for (size_t i = 0; i + 3 < _pixels.size(); i += 4) {
            _pixels[i] = r;
            _pixels[i + 1] = g;
            _pixels[i + 2] = b;
            _pixels[i + 3] = a;
        }
    }

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
};

} // namespace Engine
