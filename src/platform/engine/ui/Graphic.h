#pragma once
// Drawn UI elements. A graphic has a colour, a material (null: the default UI material) and a
// flag that makes it a target of pointer raycasts. Nothing is drawn, but each graphic keeps the
// mesh it would draw: changes mark it dirty, and every dirty graphic that is active and enabled
// rebuilds its mesh before the frame is drawn (or at Canvas::ForceUpdateCanvases). The mesh
// goes through the IMeshModifier components of the graphic's object, in component order, so an
// effect component can change the vertices (their colours, say) and ask for a redraw with
// SetVerticesDirty.
//
// Image: a sprite, drawn simple, sliced, tiled or filled (a fill amount from 0 to 1, across or
// up), optionally keeping the sprite's aspect. RawImage: a texture and the part of it shown.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Component.h"
#include "../Math.h"
#include "../Transform.h"

namespace engine {
class Material;
class Sprite;
class Camera;
class Texture;
class Texture2D;
}  // namespace engine

namespace engine::ui {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    // Each channel clamped to 0..1 and scaled to 0..255, rounded.
    static Color32 From(const Color& c);
    constexpr bool operator==(const Color32& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

struct UIVertex {
    Vector3 position;  // in the graphic's local space
    Color32 color;
    Vector2 uv0;
};

// A mesh as it is built: vertices and triangles (three vertex indices each). A modifier either
// changes vertices in place (PopulateUIVertex / SetUIVertex) or takes the triangle stream (each
// triangle's three vertices in turn), changes it and puts it back in place of the mesh.
class MeshBuilder {
public:
    int currentVertCount() const { return static_cast<int>(m_vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(m_indices.size()); }
    void Clear();
    void AddVert(const UIVertex& v) { m_vertices.push_back(v); }
    void AddVert(const Vector3& position, Color32 color, const Vector2& uv0) { m_vertices.push_back({position, color, uv0}); }
    // Indices outside the vertices added so far are refused (std::out_of_range).
    void AddTriangle(int a, int b, int c);
    // Four corners counter-clockwise from the bottom left and the two triangles between them.
    void AddQuad(const Rect& r, Color32 c, const Rect& uv = {0, 0, 1, 1});
    // A copy of vertex i / its replacement (std::out_of_range outside the vertices).
    void PopulateUIVertex(UIVertex& out, int i) const;
    void SetUIVertex(const UIVertex& v, int i);
    // Each triangle's three vertices in turn.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Adds a stream's triangles, three new vertices each (a trailing part triangle is left out).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    const std::vector<UIVertex>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }

private:
    std::vector<UIVertex> m_vertices;
    std::vector<int> m_indices;
};

// A component that changes the mesh of the graphic on its object before it is kept.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(MeshBuilder& mesh) = 0;
};

// Stores v in field; true when that changed it (the setters of the UI components).
template <class T>
bool Assign(T& field, T v) {
    if (field == v) return false;
    field = std::move(v);
    return true;
}

// The rectangle of a UI object in world space (the local rectangle's corners transformed;
// rotation is not taken into account). Empty for an object without a RectTransform.
Rect WorldRectOf(const Transform& t);

class Graphic : public Behaviour {
public:
    std::string GetTypeName() const override { return "Graphic"; }

    const Color& color() const { return m_color; }
    void SetColor(const Color& c);
    // The graphic's own material; null when it has none.
    const std::shared_ptr<Material>& material() const { return m_material; }
    void SetMaterial(std::shared_ptr<Material> m);
    // The material it is drawn with: its own, else the default UI material, one object shared
    // by every graphic without its own (so a change to it shows on all of them).
    const std::shared_ptr<Material>& materialForRendering() const;
    static const std::shared_ptr<Material>& defaultGraphicMaterial();
    bool raycastTarget = true;

    std::shared_ptr<RectTransform> rectTransform() const;

    void SetVerticesDirty();
    void SetMaterialDirty();
    void SetAllDirty();
    bool verticesDirty() const { return m_verticesDirty; }

    // Builds the mesh now when it is dirty.
    void Rebuild();
    const std::vector<UIVertex>& mesh() const { return m_mesh; }
    // The mesh's triangles, three indices into mesh() each.
    const std::vector<int>& triangles() const { return m_triangles; }
    // How many times the mesh was built.
    int rebuildCount() const { return m_rebuildCount; }

    // Whether a screen point lies in the graphic's rectangle, seen through the camera of its
    // canvas (none for an overlay canvas).
    bool ContainsScreenPoint(const Vector2& p) const;
    // Whether a screen point inside the rectangle hits the graphic (cam: its canvas's camera,
    // null for an overlay canvas). Every point does, unless a kind of graphic says otherwise.
    virtual bool IsRaycastLocationValid(const Vector2& screen, const std::shared_ptr<Camera>& cam) const;

    // Rebuilds every dirty graphic that is active and enabled.
    static void RebuildDirtyGraphics();
    // Every active and enabled graphic, in the order they were enabled.
    static std::vector<std::shared_ptr<Graphic>> ActiveGraphics();

protected:
    Graphic() = default;
    void OnEnable() override;
    void OnDisable() override;
    // Fills the vertices: by default one quad of the colour over the rectangle. Two triangles
    // are made of each run of four vertices (corners counter-clockwise from the bottom left).
    virtual void OnPopulateMesh(std::vector<UIVertex>& vertices);
    static void AddQuad(std::vector<UIVertex>& v, const Rect& r, Color32 c, const Rect& uv = {0, 0, 1, 1});

private:
    Color m_color = Color::white();
    std::shared_ptr<Material> m_material;
    bool m_verticesDirty = true;
    bool m_materialDirty = true;
    std::vector<UIVertex> m_mesh;
    std::vector<int> m_triangles;
    int m_rebuildCount = 0;
};

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    std::string GetTypeName() const override { return "Image"; }

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> s);
    Type type() const { return m_type; }
    void SetType(Type t);
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m);
    // 0: fill from the left (bottom), 1: from the right (top).
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin);
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1; NaN reads as 0.
    void SetFillAmount(float amount);
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool keep);

    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

    // Points where the sprite's pixel has less alpha than this take no raycast (0: every
    // point does). The rectangle shows the whole sprite; without a sprite every point hits.
    float alphaHitTestMinimumThreshold = 0;
    bool IsRaycastLocationValid(const Vector2& screen, const std::shared_ptr<Camera>& cam) const override;

protected:
    void OnPopulateMesh(std::vector<UIVertex>& vertices) override;

private:
    std::shared_ptr<Sprite> m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    int m_fillOrigin = 0;
    float m_fillAmount = 1;
    bool m_preserveAspect = false;
};

class RawImage : public Graphic {
public:
    std::string GetTypeName() const override { return "RawImage"; }

    // A picture (Texture2D) or what a camera drew (RenderTexture).
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture> t);
    const Rect& uvRect() const { return m_uvRect; }
    void SetUvRect(const Rect& r);

    void SetNativeSize();

protected:
    void OnPopulateMesh(std::vector<UIVertex>& vertices) override;

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

}  // namespace engine::ui
