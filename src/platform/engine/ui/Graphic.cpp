/*
 * Builds the vertices and triangles of UI graphics and answers whether a screen point hits them.
 * Setters mark a graphic dirty only when a value really changes; the render hook then walks the
 * list of enabled graphics and calls Rebuild on the dirty ones. Rebuild asks the virtual
 * OnPopulateMesh for quads, turns them into triangles, passes the result through the object's
 * modifiers and stores it. Image and RawImage differ from the base mainly in the rectangle and
 * texture coordinates they hand to AddQuad.
 */
#include "Graphic.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "../GameObject.h"
#include "../Player.h"
#include "../assets/DataAssets.h"
#include "../assets/Sprite.h"
#include "../assets/Texture2D.h"
#include "Canvas.h"
#include "RectTransformUtility.h"

namespace engine::ui {

namespace {

// Active and enabled graphics in enable order; null slots are dropped as they are met.
std::vector<std::weak_ptr<Graphic>>& Active() {
    // Held by a pointer that is not deleted, so a graphic disabled during static destruction still
    // finds a valid list. Weak entries keep the list from extending a graphic's life.
    static auto* list = new std::vector<std::weak_ptr<Graphic>>();
    return *list;
}

// Dirty graphics rebuild in the render phase of every frame; the hook is installed once, when a
// graphic is first enabled while a player exists.
void EnsureRenderHook() {
    static bool installed = false;
    if (installed) return;
    // Without a player the flag stays false, so the next graphic to be enabled tries again.
    if (Player* p = Player::Current()) {
        p->AddRenderHook([] { Graphic::RebuildDirtyGraphics(); });
        installed = true;
    }
}

uint8_t Channel(float v) {
    // Written as a negated test so that NaN becomes 0 too. In between, 0.5 gives 127.5, which
    // rounds to 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// The corner order is bottom left, bottom right, top right, top left. The index patterns in
// MeshBuilder::AddQuad and Graphic::Rebuild depend on it.
void AppendQuad(std::vector<UIVertex>& v, const Rect& r, Color32 c, const Rect& uv) {
    v.push_back({{r.x, r.y, 0}, c, {uv.x, uv.y}});
    v.push_back({{r.x + r.width, r.y, 0}, c, {uv.x + uv.width, uv.y}});
    v.push_back({{r.x + r.width, r.y + r.height, 0}, c, {uv.x + uv.width, uv.y + uv.height}});
    v.push_back({{r.x, r.y + r.height, 0}, c, {uv.x, uv.y + uv.height}});
}

}  // namespace

Color32 Color32::From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Rect WorldRectOf(const Transform& t) {
    const auto* rt = dynamic_cast<const RectTransform*>(&t);
    if (!rt) return {};
    const Rect r = rt->rect();
    const Vector3 a = t.TransformPoint({r.x, r.y, 0});
    const Vector3 b = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
    // A negative scale can swap the corners, so the minimum and the absolute difference keep the
    // size positive: corners at x 5 and -5 give x -5 and width 10.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// ---- MeshBuilder ----------------------------------------------------------------------

void MeshBuilder::Clear() {
    m_vertices.clear();
    m_indices.clear();
}

void MeshBuilder::AddTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    // All three indices are checked before any is stored, so a throw leaves the mesh unchanged.
    for (int i : {a, b, c})
        if (i < 0 || i >= n)
            throw std::out_of_range("triangle index " + std::to_string(i) + " outside the " + std::to_string(n) +
                                    " vertices");
    m_indices.insert(m_indices.end(), {a, b, c});
}

void MeshBuilder::AddQuad(const Rect& r, Color32 c, const Rect& uv) {
    // Taken before the vertices are appended, so it is the index of the new quad's first corner.
    const int i = currentVertCount();
    AppendQuad(m_vertices, r, c, uv);
    m_indices.insert(m_indices.end(), {i, i + 1, i + 2, i + 2, i + 3, i});
}

void MeshBuilder::PopulateUIVertex(UIVertex& out, int i) const {
    if (i < 0 || i >= currentVertCount()) throw std::out_of_range("no vertex " + std::to_string(i));
    out = m_vertices[static_cast<size_t>(i)];
}

void MeshBuilder::SetUIVertex(const UIVertex& v, int i) {
    if (i < 0 || i >= currentVertCount()) throw std::out_of_range("no vertex " + std::to_string(i));
    m_vertices[static_cast<size_t>(i)] = v;
}

void MeshBuilder::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    // Shared corners are repeated: a quad with 4 vertices and 6 indices yields 6 stream entries.
    stream.reserve(m_indices.size());
    for (int i : m_indices) stream.push_back(m_vertices[static_cast<size_t>(i)]);
}

void MeshBuilder::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // Appends to what is already there, so a modifier replacing the mesh must call Clear first. A
    // stream of 7 vertices adds two triangles and drops the last vertex.
    for (size_t t = 0; t + 3 <= stream.size(); t += 3) {
        const int i = currentVertCount();
        m_vertices.insert(m_vertices.end(), stream.begin() + static_cast<std::ptrdiff_t>(t),
                          stream.begin() + static_cast<std::ptrdiff_t>(t + 3));
        m_indices.insert(m_indices.end(), {i, i + 1, i + 2});
    }
}

// ---- Graphic --------------------------------------------------------------------------

void Graphic::SetColor(const Color& c) {
    if (Assign(m_color, c)) SetVerticesDirty();
}

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    // A new material leaves the vertices clean, so the next Rebuild keeps the stored mesh.
    if (Assign(m_material, std::move(m))) SetMaterialDirty();
}

std::shared_ptr<RectTransform> Graphic::rectTransform() const { return std::dynamic_pointer_cast<RectTransform>(transform()); }

void Graphic::SetVerticesDirty() { m_verticesDirty = true; }
const std::shared_ptr<Material>& Graphic::materialForRendering() const {
    // A destroyed material counts as none here, although material() still returns the stored
    // pointer.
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
    // With only the material dirty, clearing this flag is all the work done; the mesh and the
    // rebuild count stay as they are.
    m_materialDirty = false;
    if (!m_verticesDirty) return;
    // Cleared before the mesh is built, so a SetVerticesDirty call made by a modifier during the
    // build survives and causes another rebuild on a later pass.
    m_verticesDirty = false;
    std::vector<UIVertex> vertices;
    OnPopulateMesh(vertices);
    MeshBuilder mesh;
    // Each full run of four vertices becomes two triangles sharing the diagonal from i to i + 2.
    // Leftover vertices are dropped: 10 vertices make two quads.
    for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
        const int i = mesh.currentVertCount();
        for (size_t k = 0; k < 4; ++k) mesh.AddVert(vertices[q + k]);
        mesh.AddTriangle(i, i + 1, i + 2);
        mesh.AddTriangle(i + 2, i + 3, i);
    }
    if (auto go = gameObject()) {
        for (const auto& c : go->components()) {
            if (c->IsDestroyed()) continue;
            // A disabled Behaviour is skipped, but a modifier that is not a Behaviour has no
            // enabled state to test and still runs.
            if (auto b = std::dynamic_pointer_cast<Behaviour>(c); b && !b->isActiveAndEnabled()) continue;
            if (auto* modifier = dynamic_cast<IMeshModifier*>(c.get())) modifier->ModifyMesh(mesh);
        }
    }
    // Stored after the modifiers have run, so mesh() and triangles() hold the modified result and
    // their indices match.
    m_mesh = mesh.vertices();
    m_triangles = mesh.indices();
    ++m_rebuildCount;
}

bool Graphic::ContainsScreenPoint(const Vector2& p) const {
    auto rt = rectTransform();
    if (!rt) return false;
    // A camera's canvas is hit only inside that camera's viewport.
    auto cam = RectTransformUtility::EventCameraOf(*rt);
    if (cam && !cam->pixelRect().Contains(p)) return false;
    return RectTransformUtility::RectangleContainsScreenPoint(rt, p, cam);
}

bool Graphic::IsRaycastLocationValid(const Vector2&, const std::shared_ptr<Camera>&) const { return true; }

bool Image::IsRaycastLocationValid(const Vector2& screen, const std::shared_ptr<Camera>& cam) const {
    // A threshold of 0, below 0 or NaN turns the alpha test off.
    if (!(alphaHitTestMinimumThreshold > 0)) return true;
    auto rt = rectTransform();
    if (!rt || !m_sprite || !m_sprite->texture()) return true;
    Vector2 local;
    // A point that cannot be mapped into the rectangle's plane is a miss, as is any point on an
    // empty rectangle below, which also avoids dividing by zero.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen, cam, local)) return false;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return false;
    const float u = std::clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    const float v = std::clamp((local.y - r.y) / r.height, 0.0f, 1.0f);
    // Sprite rectangles count rows from the texture's top; v counts up from the bottom.
    const Rect sr = m_sprite->rect();
    // The upper limit keeps the far edge inside the sprite: with x 10, width 32 and u 1, the sum
    // 42 is cut to 41, the last column. The row below is limited likewise.
    const int px = static_cast<int>(std::min(sr.x + u * sr.width, sr.x + sr.width - 1));
    const int py = static_cast<int>(std::min(sr.y + (1 - v) * sr.height, sr.y + sr.height - 1));
    return m_sprite->texture()->GetPixel(px, py).a >= alphaHitTestMinimumThreshold;
}

void Graphic::RebuildDirtyGraphics() {
    // Most frames have nothing to rebuild, and those make no list.
    const auto& list = Active();
    const bool anyDirty = std::any_of(list.begin(), list.end(), [](const std::weak_ptr<Graphic>& w) {
        auto g = w.lock();
        return IsAlive(g) && (g->m_verticesDirty || g->m_materialDirty);
    });
    if (!anyDirty) return;
    // Walks a copy holding strong pointers, so a rebuild that enables or disables graphics does
    // not disturb the loop. Flags are read again because an earlier rebuild may have changed them.
    for (const auto& g : ActiveGraphics())
        if (g->m_verticesDirty || g->m_materialDirty) g->Rebuild();
}

std::vector<std::shared_ptr<Graphic>> Graphic::ActiveGraphics() {
    auto& list = Active();
    std::vector<std::shared_ptr<Graphic>> out;
    // One pass both prunes dead entries and collects live ones, relying on remove_if visiting the
    // entries in order.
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
    // Goes to the end, so a graphic that is disabled and enabled again loses its earlier place in
    // the order.
    Active().push_back(self);
    // Changes made while disabled were not rebuilt by the render pass, so the mesh is brought up
    // to date after enabling.
    SetAllDirty();
}

void Graphic::OnDisable() {
    auto& list = Active();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::weak_ptr<Graphic>& w) {
                                  auto g = w.lock();
                                  // Expired entries are removed along with this graphic.
                                  return !g || g.get() == this;
                              }),
               list.end());
}

void Graphic::OnPopulateMesh(std::vector<UIVertex>& vertices) {
    auto rt = rectTransform();
    // Without a RectTransform no vertices are added and the rebuilt mesh starts empty.
    if (!rt) return;
    AddQuad(vertices, rt->rect(), Color32::From(m_color));
}

void Graphic::AddQuad(std::vector<UIVertex>& v, const Rect& r, Color32 c, const Rect& uv) { AppendQuad(v, r, c, uv); }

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
    // Any value other than 1 is stored as 0.
    if (Assign(m_fillOrigin, origin == 1 ? 1 : 0)) SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    // NaN is replaced first because clamp would let it through, and since NaN differs from itself,
    // Assign would then report a change on each call.
    if (Assign(m_fillAmount, std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f))) SetVerticesDirty();
}

void Image::SetPreserveAspect(bool keep) {
    if (Assign(m_preserveAspect, keep)) SetVerticesDirty();
}

void Image::SetNativeSize() {
    auto rt = rectTransform();
    if (!rt || !m_sprite) return;
    // Written straight to the transform, which does not go through Assign, so the vertices are
    // marked dirty explicitly afterwards.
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
        // For a texture 100 high and a sprite at y 10 with height 30, v starts at 1 - 0.4 = 0.6
        // and spans 0.3.
        uv = {s.x / tw, 1.0f - (s.y + s.height) / th, s.width / tw, s.height / th};
        if (m_preserveAspect && s.width > 0 && s.height > 0 && r.width > 0 && r.height > 0) {
            const float aspect = s.width / s.height;
            // The quad shrinks along the axis with room to spare and is centred there: a square
            // sprite in a 200 by 100 rectangle becomes 100 wide, moved right by 50.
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
        // Nothing is added, so an empty fill clears the previously stored quad.
        if (m_fillAmount <= 0) return;
        if (m_fillMethod == FillMethod::Horizontal) {
            // The rectangle and its texture coordinates shrink by the same fraction, so the
            // picture is cropped, not squeezed. This follows the aspect step, so the fraction
            // applies to the fitted quad.
            const float w = r.width * m_fillAmount, uw = uv.width * m_fillAmount;
            if (m_fillOrigin == 1) {
                // Moves the start so the far edge stays put: width 100 at amount 0.25 starts 75
                // further right and is 25 wide.
                r.x += r.width - w;
                uv.x += uv.width - uw;
            }
            r.width = w;
            uv.width = uw;
        } else {
            // The same crop along y, where origin 1 keeps the top edge fixed.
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

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    if (Assign(m_texture, std::move(t))) SetAllDirty();
}

void RawImage::SetUvRect(const Rect& r) {
    if (Assign(m_uvRect, r)) SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    auto rt = rectTransform();
    if (!rt || !m_texture) return;
    // Sized to the part shown: a texture 256 wide with a uv width of 0.5 gives 128. Without a
    // texture the current size is kept.
    rt->sizeDelta = {m_texture->width() * m_uvRect.width, m_texture->height() * m_uvRect.height};
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(std::vector<UIVertex>& vertices) {
    auto rt = rectTransform();
    if (!rt) return;
    // The uv rectangle is passed on unclamped, so values outside 0 to 1 reach the vertices as they
    // are.
    AddQuad(vertices, rt->rect(), Color32::From(color()), m_uvRect);
}

}  // namespace engine::ui
