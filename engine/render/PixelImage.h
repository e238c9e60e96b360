#pragma once
// A picture in memory, rows from the top, 8 bits a channel. Four channels
// (RGBA, colour premultiplied by alpha: what the sprite shaders blend with,
// and what keeps filtered edges free of dark fringes) unless made with one:
// a coverage-only picture such as a glyph page, which the renderer samples
// as white with that coverage in alpha.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Engine {

class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, int channels = 4)
        : _width(width), _height(height), _channels(channels == 1 ? 1 : 4),
          _pixels(static_cast<size_t>(width) * height * static_cast<size_t>(_channels), 0) {}

    int width() const { return _width; }
    int height() const { return _height; }
    int channels() const { return _channels; }
    bool empty() const { return _width <= 0 || _height <= 0; }
    size_t byteSize() const { return _pixels.size(); }

    uint8_t* data() { return _pixels.data(); }
    const uint8_t* data() const { return _pixels.data(); }
    uint8_t* pixel(int x, int y) { return _pixels.data() + (static_cast<size_t>(y) * _width + x) * _channels; }
    const uint8_t* pixel(int x, int y) const { return _pixels.data() + (static_cast<size_t>(y) * _width + x) * _channels; }

    // A one-channel picture keeps only `a`.
    void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        if (_channels == 1) {
            std::fill(_pixels.begin(), _pixels.end(), a);
            return;
        }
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
    int _channels = 4;
    std::vector<uint8_t> _pixels;
};

} // namespace Engine
