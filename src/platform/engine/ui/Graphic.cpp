#include "Graphic.h"

#include <algorithm>
#include <cmath>

#include "../GameObject.h"
#include "../Player.h"
#include "../assets/DataAssets.h"
#include "../assets/Sprite.h"
#include "../assets/Texture2D.h"
#include "Canvas.h"

namespace engine::ui {

namespace {

// Active and enabled graphics in enable order; null slots are dropped as they are met.
std::vector<std::weak_ptr<Graphic>>& Active() {
    static auto* list = new std::vector<std::weak_ptr<Graphic>>();
    return *list;
}

// Dirty graphics rebuild in the render phase of every frame; the hook is installed once, when a
// graphic is first enabled while a player exists.
void EnsureRenderHook() {
    static bool installed = false;
    if (installed) return;
    if (Player* p = Player::Current()) {
        p->AddRenderHook([] { Graphic::RebuildDirtyGraphics(); });
        installed = true;
    }
}

uint8_t Channel(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

Color32 Color32::From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Rect WorldRectOf(const Transform& t) {
    const auto* rt = dynamic_cast<const RectTransform*>(&t);
    if (!rt) return {};
    const Rect r = rt->rect();
    const Vector3 a = t.TransformPoint({r.x, r.y, 0});
    const Vector3 b = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// ---- Graphic --------------------------------------------------------------------------

void Graphic::SetColor(const Color& c) {
    if (Assign(m_color, c)) SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    if (Assign(m_material, std::move(m))) SetMaterialDirty();
}

std::shared_ptr<RectTransform> Graphic::rectTransform() const { return std::dynamic_pointer_cast<RectTransform>(transform()); }

void Graphic::SetVerticesDirty() { m_verticesDirty = true; }
const std::shared_ptr<Material>& Graphic::materialForRendering() const {
    return IsAlive(m_material) ? m_material : defaultGraphicMaterial();
}

const std::shared_ptr<Material>& Graphic::defaultGraphicMaterial() {
    static const std::shared_ptr<Material> shared = [] {
        auto m = std::make_shared<Material>("UI/Default");
        m->SetName("Default UI Material");
        return m;
    }();
    return shared;
}

void Graphic::SetMaterialDirty() { m_materialDirty = true; }
void Graphic::SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::Rebuild() {
    m_materialDirty = false;
    if (!m_verticesDirty) return;
    m_verticesDirty = false;
    std::vector<UIVertex> vertices;
    OnPopulateMesh(vertices);
    if (auto go = gameObject()) {
        for (const auto& c : go->components()) {
            if (c->IsDestroyed()) continue;
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && !b->isActiveAndEnabled()) continue;
            if (auto* modifier = dynamic_cast<IMeshModifier*>(c.get())) modifier->ModifyMesh(vertices);
        }
    }
    m_mesh = std::move(vertices);
    ++m_rebuildCount;
}

bool Graphic::ContainsScreenPoint(const Vector2& p) const {
    auto t = transform();
    if (!t) return false;
    const Rect r = WorldRectOf(*t);
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

void Graphic::RebuildDirtyGraphics() {
    // Most frames have nothing to rebuild, and those make no list.
    const auto& list = Active();
    const bool anyDirty = std::any_of(list.begin(), list.end(), [](const std::weak_ptr<Graphic>& w) {
        auto g = w.lock();
        return IsAlive(g) && (g->m_verticesDirty || g->m_materialDirty);
    });
    if (!anyDirty) return;
    for (const auto& g : ActiveGraphics())
        if (g->m_verticesDirty || g->m_materialDirty) g->Rebuild();
}

std::vector<std::shared_ptr<Graphic>> Graphic::ActiveGraphics() {
    auto& list = Active();
    std::vector<std::shared_ptr<Graphic>> out;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::weak_ptr<Graphic>& w) {
                   auto g = w.lock();
                   if (!IsAlive(g)) return true;
                   out.push_back(std::move(g));
                   return false;
               }),
               list.end());
    return out;
}

void Graphic::OnEnable() {
    EnsureRenderHook();
    auto self = std::static_pointer_cast<Graphic>(shared_from_this());
    Active().push_back(self);
    SetAllDirty();
}

void Graphic::OnDisable() {
    auto& list = Active();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<Graphic>& w) {
                                  auto g = w.lock();
                                  return !g || g.get() == this;
                              }),
               list.end());
}

void Graphic::OnPopulateMesh(std::vector<UIVertex>& vertices) {
    auto rt = rectTransform();
    if (!rt) return;
    AddQuad(vertices, rt->rect(), Color32::From(m_color));
}

void Graphic::AddQuad(std::vector<UIVertex>& v, const Rect& r, Color32 c, const Rect& uv) {
    v.push_back({{r.x, r.y, 0}, c, {uv.x, uv.y}});
    v.push_back({{r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y}});
    v.push_back({{r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height}});
    v.push_back({{r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height}});
}

// ---- Image ----------------------------------------------------------------------------

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (Assign(m_sprite, std::move(s))) SetAllDirty();
}

void Image::SetType(Type t) {
    if (Assign(m_type, t)) SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod m) {
    if (Assign(m_fillMethod, m)) SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    if (Assign(m_fillOrigin, origin == 1 ? 1 : 0)) SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    if (Assign(m_fillAmount, std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f))) SetVerticesDirty();
}

void Image::SetPreserveAspect(bool keep) {
    if (Assign(m_preserveAspect, keep)) SetVerticesDirty();
}

void Image::SetNativeSize() {
    auto rt = rectTransform();
    if (!rt || !m_sprite) return;
    rt->sizeDelta = {m_sprite->rect().width, m_sprite->rect().height};
    SetVerticesDirty();
}

void Image::OnPopulateMesh(std::vector<UIVertex>& vertices) {
    auto rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Rect uv{0, 0, 1, 1};
    if (m_sprite && m_sprite->texture()) {
        const auto& tex = *m_sprite->texture();
        const Rect& s = m_sprite->rect();
        // Texture coordinates run up from the bottom; sprite rectangles down from the top.
        const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
        uv = {s.x / tw, 1.0f - (s.y + s.height) / th, s.width / tw, s.height / th};
        if (m_preserveAspect && s.width > 0 && s.height > 0 && r.width > 0 && r.height > 0) {
            const float aspect = s.width / s.height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
            } else {
                const float h = r.width / aspect;
                r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
            }
        }
    }
    if (m_type == Type::Filled) {
        if (m_fillAmount <= 0) return;
        if (m_fillMethod == FillMethod::Horizontal) {
            const float w = r.width * m_fillAmount, uw = uv.width * m_fillAmount;
            if (m_fillOrigin == 1) {
                r.x += r.width - w;
                uv.x += uv.width - uw;
            }
            r.width = w;
            uv.width = uw;
        } else {
            const float h = r.height * m_fillAmount, uh = uv.height * m_fillAmount;
            if (m_fillOrigin == 1) {
                r.y += r.height - h;
                uv.y += uv.height - uh;
            }
            r.height = h;
            uv.height = uh;
        }
    }
    AddQuad(vertices, r, Color32::From(color()), uv);
}

// ---- RawImage -------------------------------------------------------------------------

void RawImage::SetTexture(std::shared_ptr<Texture2D> t) {
    if (Assign(m_texture, std::move(t))) SetAllDirty();
}

void RawImage::SetUvRect(const Rect& r) {
    if (Assign(m_uvRect, r)) SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    auto rt = rectTransform();
    if (!rt || !m_texture) return;
    rt->sizeDelta = {m_texture->width() * m_uvRect.width, m_texture->height() * m_uvRect.height};
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(std::vector<UIVertex>& vertices) {
    auto rt = rectTransform();
    if (!rt) return;
    AddQuad(vertices, rt->rect(), Color32::From(color()), m_uvRect);
}

}  // namespace engine::ui

void engine::Canvas::ForceUpdateCanvases() { engine::ui::Graphic::RebuildDirtyGraphics(); }
