#pragma once
// What every texture has: a size in pixels and how it is sampled. A picture loaded or made in
// code (Texture2D) and a camera's drawing target (RenderTexture) both are one, so a raw image
// or a material can show either.
#include <cstdint>
#include <vector>

#include "../Math.h"
#include "../Object.h"
#include "AssetTypes.h"

namespace engine {

// How a texture is sampled between pixels and outside 0..1; recorded only, nothing is drawn.
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Object {
public:
    // Fields that hold any texture take texture assets from bundles.
    static constexpr AssetKind kAssetKind = AssetKind::Texture;

    std::string GetTypeName() const override { return "Texture"; }

    virtual int width() const = 0;
    virtual int height() const = 0;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

protected:
    Texture() = default;

    // RGBA8 pixels of a w x h picture, row y at y * w: the colour at (x, y), transparent black
    // outside the picture or when there are no pixels.
    static Color ReadPixel(const std::vector<uint8_t>& rgba, int w, int h, int x, int y);
    // Ignored outside the picture or when there are no pixels; channels clamp to 0..1.
    static void WritePixel(std::vector<uint8_t>& rgba, int w, int h, int x, int y, const Color& c);
};

}  // namespace engine
