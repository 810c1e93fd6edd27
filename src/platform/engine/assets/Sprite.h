#pragma once
// Sprites (a rectangle of a texture with a pivot and a pixel density) and sprite atlases
// (sprites by name). Rectangles are in pixels from the texture's top-left corner; the pivot is
// a fraction of the rectangle, (0, 0) its top-left and (1, 1) its bottom-right corner.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Math.h"
#include "../Object.h"
#include "AssetTypes.h"
#include "Texture2D.h"

namespace engine {

class Sprite : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Sprite;
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // Null, with one error line in the log, when the texture is null or destroyed, the
    // rectangle has no area or does not lie inside the texture, or the pixel density is not a
    // positive number.
    static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit = kDefaultPixelsPerUnit);
    // The same checks, reported through `error` instead of the log.
    static std::shared_ptr<Sprite> Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit, std::string& error);

    std::string GetTypeName() const override { return "Sprite"; }

    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    const Vector2& pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    // The sprite's size in world units.
    Vector2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }

    // Use Create; public only so that std::make_shared can reach it.
    Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

private:
    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_pixelsPerUnit;
};

class SpriteAtlas : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::SpriteAtlas;
    using Entry = std::pair<std::string, std::shared_ptr<Sprite>>;

    explicit SpriteAtlas(std::vector<Entry> sprites);
    std::string GetTypeName() const override { return "SpriteAtlas"; }

    // The sprite listed under `name` (exact letter case), or null.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    std::vector<std::shared_ptr<Sprite>> GetSprites() const;
    const std::vector<Entry>& entries() const { return m_sprites; }
    int spriteCount() const { return static_cast<int>(m_sprites.size()); }

private:
    std::vector<Entry> m_sprites;
};

}  // namespace engine
