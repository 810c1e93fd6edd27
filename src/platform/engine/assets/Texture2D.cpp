#include "Texture2D.h"

#include <algorithm>
#include <cmath>

#include "ImageCodec.h"

namespace engine {

namespace {
uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_format(format), m_mipChain(mipChain),
      m_rgba(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0) {}

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_rgba(std::move(rgba)) {
    m_rgba.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
}

bool Texture2D::LoadRawTextureData(const std::vector<uint8_t>& rgba) {
    if (rgba.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4) return false;
    m_rgba = rgba;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_rgba.empty()) return Color(0, 0, 0, 0);
    const uint8_t* p = &m_rgba[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_rgba.empty()) return;
    uint8_t* p = &m_rgba[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

bool Texture2D::LoadImage(const uint8_t* data, std::size_t size) {
    Image img;
    std::string error;
    if (IsDestroyed() || !DecodeImage(data, size, img, error)) return false;
    m_width = img.width;
    m_height = img.height;
    m_rgba = std::move(img.rgba);
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    std::string error;
    if (IsDestroyed() || !EncodePng(m_width, m_height, m_rgba.data(), m_rgba.size(), out, error)) out.clear();
    return out;
}

void Texture2D::OnObjectDestroy() {
    m_rgba.clear();
    m_rgba.shrink_to_fit();
}

}  // namespace engine
