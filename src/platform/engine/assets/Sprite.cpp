/*
 * Creates sprites after checking their geometry against the texture, and looks sprites up in an
 * atlas. The Create overload with `error` does all the checking; the other one calls it and logs
 * the reason. The constructor itself checks nothing, so the guarantees on a sprite's rectangle and
 * density come from Create.
 */
#include "Sprite.h"

#include <cmath>

#include "../Debug.h"

namespace engine {

namespace {
std::string Describe(const Rect& r) {
    // std::to_string gives six decimals, so 12.500000 becomes "12.5". For 100.000000 the trimming
    // stops at the point, which is then removed, leaving "100" with its own zeros intact.
    auto n = [](float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "(" + n(r.x) + ", " + n(r.y) + ", " + n(r.width) + ", " + n(r.height) + ")";
}

bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
}  // namespace

Sprite::Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, std::string& error) {
    // This check comes first because the later ones read the texture's size and name.
    if (!IsAlive(texture)) {
        error = "the sprite has no texture";
        return nullptr;
    }
    // Touching the far edge is allowed: on a texture 64 wide, x 32 with width 32 ends at 64 and
    // fits, while x 33 ends at 65 and does not.
    const bool inside = Finite(rect) && rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 &&
                        rect.x + rect.width <= static_cast<float>(texture->width()) &&
                        rect.y + rect.height <= static_cast<float>(texture->height());
    if (!inside) {
        error = "the rectangle " + Describe(rect) + " does not fit the texture '" + texture->GetName() + "' of " +
                std::to_string(texture->width()) + " x " + std::to_string(texture->height());
        return nullptr;
    }
    // Only finiteness is required; a pivot outside the 0 to 1 range is accepted and lies outside
    // the rectangle.
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
        error = "the pivot is not a finite point";
        return nullptr;
    }
    // The negated comparison also catches NaN, for which every ordering test is false.
    // Sprite::size divides by this value, so zero must not get through.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        error = "pixels per unit must be a positive number";
        return nullptr;
    }
    return std::make_shared<Sprite>(texture, rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(const std::shared_ptr<Texture2D>& texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit) {
    std::string error;
    auto sprite = Create(texture, rect, pivot, pixelsPerUnit, error);
    if (!sprite) Debug::LogError("Sprite.Create failed: " + error);
    return sprite;
}

SpriteAtlas::SpriteAtlas(std::vector<Entry> sprites) : m_sprites(std::move(sprites)) {}

// A linear search in list order, so the first of two entries with the same name is returned.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    for (const auto& e : m_sprites)
        if (e.first == name) return e.second;
    return nullptr;
}

std::vector<std::shared_ptr<Sprite>> SpriteAtlas::GetSprites() const {
    std::vector<std::shared_ptr<Sprite>> out;
    out.reserve(m_sprites.size());
    for (const auto& e : m_sprites) out.push_back(e.second);
    return out;
}

}  // namespace engine
