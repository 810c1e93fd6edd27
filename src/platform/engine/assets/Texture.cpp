/*
 * Converts between float colours and RGBA8 bytes for the texture classes; both directions share
 * one bounds test, so a bad coordinate or a short buffer never reaches the pixel arithmetic.
 */
#include "Texture.h"

#include <cmath>

namespace engine {

namespace {
uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Rounds to the nearest step, so a byte b read as b / 255 is written back as b; 0.5 becomes
    // 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

bool Inside(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && rgba.size() >= static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}
}  // namespace

Color Texture::ReadPixel(const std::vector<uint8_t>& rgba, int w, int h, int x, int y) {
    if (!Inside(rgba, w, h, x, y)) return Color(0, 0, 0, 0);
    const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture::WritePixel(std::vector<uint8_t>& rgba, int w, int h, int x, int y, const Color& c) {
    if (!Inside(rgba, w, h, x, y)) return;
    uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

}  // namespace engine
