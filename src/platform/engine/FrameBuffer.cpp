/*
 * Every call goes through one function-local buffer that is compared with the screen's size first,
 * so a resize needs no notice from anyone. Writes clip to the buffer, turn a colour into three
 * bytes and store those. Alpha is set to 255 when the buffer is made, and no write here touches it
 * afterwards.
 */
#include "FrameBuffer.h"

#include <algorithm>
#include <cmath>

#include "Screen.h"

namespace engine {

namespace {

struct Buffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Rounds to the nearest step: 0.5 gives 127.5, which becomes 128, where a plain cast would
    // give 127.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// The buffer at the screen's current size.
Buffer& B() {
    static Buffer b;
    const int w = Screen::width();
    const int h = Screen::height();
    // The empty test is what lets Release work: it leaves width and height as they were, so only
    // the missing pixels show that a new buffer is due.
    if (b.width != w || b.height != h || b.rgba.empty()) {
        b.width = w;
        b.height = h;
        b.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        for (std::size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = 255;
    }
    return b;
}

// Does no bounds check, so callers clip first. At width 100, pixel (5, 2) starts at byte (2 * 100
// + 5) * 4 = 820.
void Put(Buffer& b, int x, int y, const uint8_t px[3]) {
    uint8_t* p = &b.rgba[(static_cast<std::size_t>(y) * b.width + x) * 4];
    p[0] = px[0];
    p[1] = px[1];
    p[2] = px[2];
}

}  // namespace

int FrameBuffer::width() { return B().width; }
int FrameBuffer::height() { return B().height; }

Color FrameBuffer::GetPixel(int x, int y) {
    Buffer& b = B();
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return Color(0, 0, 0, 1);
    const uint8_t* p = &b.rgba[(static_cast<std::size_t>(y) * b.width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
}

void FrameBuffer::SetPixel(int x, int y, const Color& c) {
    Buffer& b = B();
    if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
    const uint8_t px[3] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
    Put(b, x, y, px);
}

void FrameBuffer::Clear(const Color& c) { FillRect(0, 0, width(), height(), c); }

void FrameBuffer::FillRect(int x, int y, int w, int h, const Color& c) {
    Buffer& b = B();
    // Clipping moves the left edge without moving the right one: x = -5 with w = 10 fills columns
    // 0 to 4.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // In 64 bits: a huge rectangle must not wrap around.
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + w, b.width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + h, b.height));
    const uint8_t px[3] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) Put(b, col, row, px);
}

void FrameBuffer::Fill(const std::function<Color(int x, int y)>& shade) {
    Buffer& b = B();
    for (int row = 0; row < b.height; ++row)
        for (int col = 0; col < b.width; ++col) {
            // The pixel is written after shade returns, so shade can still read its old colour
            // through GetPixel.
            const Color c = shade(col, row);
            const uint8_t px[3] = {ToByte(c.r), ToByte(c.g), ToByte(c.b)};
            Put(b, col, row, px);
        }
}

const std::vector<uint8_t>& FrameBuffer::Pixels() { return B().rgba; }

void FrameBuffer::Release() {
    Buffer& b = B();
    b.rgba.clear();
    // clear alone keeps the capacity; this asks for the memory itself to be returned.
    b.rgba.shrink_to_fit();
}

}  // namespace engine
