#pragma once
// A texture: width, height and RGBA8 pixels, rows from the top of the image down. Nothing is
// drawn headless, so Apply only marks the pixels as uploaded.
#include <cstdint>
#include <vector>

#include "../Math.h"
#include "Texture.h"

namespace engine {

// The pixel layouts a texture may be asked for; the pixels are kept as RGBA8 whatever the
// label. An RGB24 texture has no alpha: it encodes as an RGB PNG, and pixels read from the
// screen into it are opaque.
enum class TextureFormat { RGBA32 = 4, ARGB32 = 5, RGB24 = 3 };

class Texture2D : public Texture {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Texture;

    // A texture of transparent black pixels; sizes below 1 become 1.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    // Takes decoded pixels; `rgba` must hold width x height x 4 bytes.
    Texture2D(int width, int height, std::vector<uint8_t> rgba);

    std::string GetTypeName() const override { return "Texture2D"; }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    TextureFormat format() const { return m_format; }
    bool mipmap() const { return m_mipChain; }

    const std::vector<uint8_t>& GetRawTextureData() const { return m_rgba; }
    // Replaces the pixels; false when `rgba` is not width x height x 4 bytes.
    bool LoadRawTextureData(const std::vector<uint8_t>& rgba);
    // Transparent black outside the texture.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    void Apply() { ++m_applyCount; }

    // Copies the screen's pixels (FrameBuffer) inside `source`, a rectangle in screen pixels
    // from the bottom-left corner, into the texture with the block's bottom-left pixel at
    // (destX, destY) counted from the texture's bottom-left pixel, so that the picture stays
    // upright. Parts outside the screen or the texture are left out.
    void ReadPixels(const Rect& source, int destX, int destY);
    int applyCount() const { return m_applyCount; }

    // Decodes PNG or JPEG bytes into the texture, taking the image's size. False, with the
    // texture unchanged, when the bytes do not decode.
    bool LoadImage(const uint8_t* data, std::size_t size);
    bool LoadImage(const std::vector<uint8_t>& bytes) { return LoadImage(bytes.data(), bytes.size()); }
    // The pixels as a PNG file (RGB for an RGB24 texture, else RGBA); empty for a destroyed
    // texture.
    std::vector<uint8_t> EncodeToPNG() const;

protected:
    // An unloaded texture gives its pixel memory back at once, even while still referenced.
    void OnObjectDestroy() override;

private:
    int m_width;
    int m_height;
    TextureFormat m_format = TextureFormat::RGBA32;
    bool m_mipChain = false;
    int m_applyCount = 0;
    std::vector<uint8_t> m_rgba;
};

}  // namespace engine
