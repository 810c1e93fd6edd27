/*
 * Keeps a picture as one RGBA8 buffer tied to the current width and height, and fills it from raw
 * bytes, single pixels, the screen or an encoded image. Loading an image replaces the size and the
 * pixels together. Destruction empties the buffer but leaves the size, so the screen copy and the
 * image codecs test for a destroyed texture first.
 */
#include "Texture2D.h"

#include <algorithm>
#include <cmath>

#include "../FrameBuffer.h"
#include "ImageCodec.h"

namespace engine {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_format(format), m_mipChain(mipChain),
      m_rgba(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0) {}

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_rgba(std::move(rgba)) {
    // Short data is padded with zero bytes and long data is cut, so later offsets computed from
    // the size stay inside the buffer.
    m_rgba.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
}

bool Texture2D::LoadRawTextureData(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4) return false;
    m_rgba = rgba;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const { return ReadPixel(m_rgba, m_width, m_height, x, y); }

void Texture2D::SetPixel(int x, int y, const Color& c) { WritePixel(m_rgba, m_width, m_height, x, y, c); }

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    if (IsDestroyed() || m_rgba.empty()) return;
    const auto& screen = FrameBuffer::Pixels();
    const int sw = FrameBuffer::width(), sh = FrameBuffer::height();
    // Rounding a NaN or an infinity has no defined result, so those count as 0; an infinite width
    // therefore copies nothing.
    auto whole = [](float v) { return std::isfinite(v) ? static_cast<int64_t>(std::lround(v)) : int64_t{0}; };
    int64_t sx = whole(source.x), sy = whole(source.y), w = whole(source.width), h = whole(source.height);
    int64_t dx = destX, dy = destY;
    // Clip the block to the screen, then to the texture, moving both corners together.
    auto clip = [&](int64_t& from, int64_t& to, int64_t& size, int64_t limitFrom, int64_t limitTo) {
        // A block from -3 with size 10 becomes one from 0 with size 7, and its destination moves
        // on by 3, so each remaining pixel lands where it would have without clipping.
        if (from < 0) {
            size += from;
            to -= from;
            from = 0;
        }
        if (to < 0) {
            size += to;
            from -= to;
            to = 0;
        }
        // The size can turn negative here when the block lies wholly outside; the test after both
        // axes are clipped catches that.
        size = std::min({size, limitFrom - from, limitTo - to});
    };
    clip(sx, dx, w, sw, m_width);
    clip(sy, dy, h, sh, m_height);
    if (w <= 0 || h <= 0) return;
    const bool opaque = m_format == TextureFormat::RGB24;
    for (int64_t row = 0; row < h; ++row) {
        // With a texture 4 rows high and dy 0, block row 0 goes to buffer row 3, the last one.
        const uint8_t* from = &screen[static_cast<std::size_t>(((sy + row) * sw + sx) * 4)];
        // Texture rows run from the top down.
        uint8_t* to = &m_rgba[static_cast<std::size_t>(((m_height - 1 - (dy + row)) * m_width + dx) * 4)];
        std::copy(from, from + w * 4, to);
        if (opaque)
            for (int64_t i = 0; i < w; ++i) to[i * 4 + 3] = 255;
    }
}

bool Texture2D::LoadImage(const uint8_t* data, std::size_t size) {
    Image img;
    std::string error;
    // Decoding goes into a local image, so the members change only after it has succeeded. The
    // format label is kept as it was.
    if (IsDestroyed() || !DecodeImage(data, size, img, error)) return false;
    m_width = img.width;
    m_height = img.height;
    m_rgba = std::move(img.rgba);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    std::string error;
    if (IsDestroyed() || !EncodePng(m_width, m_height, m_rgba.data(), m_rgba.size(), out, error,
                                     m_format != TextureFormat::RGB24)) out.clear();
    return out;
}

void Texture2D::OnObjectDestroy() {
    // Clearing alone would keep the capacity, so the vector is also asked to shrink.
    m_rgba.clear();
    m_rgba.shrink_to_fit();
}

}  // namespace engine
