/*
 * Treats an empty pixel vector as "not created": Create fills it, Release empties it, and SetPixel
 * creates on demand.
 */
#include "RenderTexture.h"

#include <algorithm>

namespace engine {

namespace {
// 8 becomes 16, 17 becomes 24, and anything above 24 becomes 32.
int DepthBits(int depth) {
    if (depth <= 0) return 0;
    if (depth <= 16) return 16;
    if (depth <= 24) return 24;
    return 32;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : m_width(std::clamp(width, 1, kMaxSize)), m_height(std::clamp(height, 1, kMaxSize)), m_depth(DepthBits(depth)), m_format(format) {}

bool RenderTexture::Create() {
    if (IsDestroyed()) return false;
    if (m_rgba.empty()) m_rgba.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 0);
    return true;
}

// clear() would keep the capacity; the swap frees it.
void RenderTexture::Release() { std::vector<uint8_t>().swap(m_rgba); }

Color RenderTexture::GetPixel(int x, int y) const { return ReadPixel(m_rgba, m_width, m_height, x, y); }

void RenderTexture::SetPixel(int x, int y, const Color& c) {
    // Bounds are tested first, so a miss allocates nothing.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !Create()) return;
    WritePixel(m_rgba, m_width, m_height, x, y, c);
}

}  // namespace engine
