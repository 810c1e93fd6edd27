/*
 * Sets sorting orders once and recolours UI meshes as they are built. In the colour effects,
 * ModifyMesh sends the mesh's triangle stream through ModifyVertices, which turns the vertex bytes
 * into floats, mixes them with the component's colours and writes back red, green and blue through
 * ToByteEven. AutoOrderInLayer and UIDepth run from engine callbacks and share nothing with the
 * colour path. RegisterUiEffectTypes makes these components, and a few from other headers, known
 * to the registry.
 */
#include "UiEffects.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "widgets/Grey.h"
#include "widgets/UIDrawRadar.h"
#include "widgets/UIFollow.h"

namespace Orv {

// Climbs from the object itself towards the root, so a canvas on the same object is found before
// one on a parent. Without an object the loop is skipped.
void AutoOrderInLayer::Update() {
    auto self = gameObject();
    for (auto t = self ? self->transform() : nullptr; t; t = t->parent()) {
        auto canvas = t->gameObject()->GetComponent<engine::Canvas>();
        if (!canvas) continue;
        // The renderer's own order stays as an offset within the canvas: 3 under a canvas at 100
        // becomes 103. Because this adds, a second run would give 203.
        if (auto renderer = self->GetComponent<engine::Renderer>()) renderer->sortingOrder += canvas->sortingOrder;
        else engine::Debug::LogError("AutoOrderInLayer: \"" + self->GetName() + "\" has no renderer");
        // Only the nearest canvas counts; orders of canvases further up are not summed.
        break;
    }
    // Removes the component, not the object, which is what limits the addition to one run. It also
    // happens when no canvas was found, so there is no later retry.
    engine::Object::Destroy(shared_from_this());
}

// The clamp has to come before the cast, since converting a float outside the byte's range is
// undefined. 0.5 gives 127.5 and so 128; 1.3 gives 255.
uint8_t ToByteEven(float v) {
    // nearbyint rounds in the current mode, halves to even by default.
    return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

namespace {

// Inverse of ToByteEven: a byte that goes through both without a change comes back the same.
engine::Color ToColor(const engine::ui::Color32& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Red, green and blue from c; the alpha byte stays.
void SetRgb(engine::ui::Color32& out, const engine::Color& c) {
    out.r = ToByteEven(c.r);
    out.g = ToByteEven(c.g);
    out.b = ToByteEven(c.b);
}

// Alpha is multiplied as well, but SetRgb drops it when the result is written to a vertex.
engine::Color Mul(const engine::Color& a, const engine::Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// k is not clamped here: 0 gives a, 1 gives b, and the callers take k from Fraction, which stays
// in 0..1.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
// A zero extent gives 0.
float Fraction(float v, float lo, float hi) { return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f; }

// The graphic's triangle stream through change, in place of its mesh.
template <class Change>
void ModifyStream(engine::ui::MeshBuilder& mesh, Change change) {
    // The stream must be read before Clear, which would otherwise discard the vertices it is taken
    // from. The mesh is rebuilt even if change leaves the stream untouched, as with a disabled
    // effect.
    std::vector<engine::ui::UIVertex> stream;
    mesh.GetUIVertexStream(stream);
    change(stream);
    mesh.Clear();
    mesh.AddUIVertexTriangleStream(stream);
}

}  // namespace

void BlendColor::ModifyMesh(engine::ui::MeshBuilder& mesh) { ModifyStream(mesh, [this](auto& v) { ModifyVertices(v); }); }

void BlendColor::ModifyVertices(std::vector<engine::ui::UIVertex>& vertices) {
    if (!isActiveAndEnabled()) return;
    for (auto& v : vertices) {
        const engine::Color c = ToColor(v.color);
        // The component's colour is the starting value, so Override needs no work of its own in
        // the switch.
        engine::Color out = color;
        switch (blendMode) {
            // A red byte of 200 with the default 0.5 becomes 100.
            case BLEND_MODE::Multiply: out = Mul(c, color); break;
            // Sums may pass 1 and differences may fall below 0; SetRgb clamps them. With 0.5, a
            // byte of 200 ends at 255 here and a byte of 100 ends at 0 under Subtractive.
            case BLEND_MODE::Additive: out = {c.r + color.r, c.g + color.g, c.b + color.b, c.a}; break;
            case BLEND_MODE::Subtractive: out = {c.r - color.r, c.g - color.g, c.b - color.b, c.a}; break;
            case BLEND_MODE::Override: break;
        }
        SetRgb(v.color, out);
    }
}

void GradientColor::ModifyMesh(engine::ui::MeshBuilder& mesh) {
    ModifyStream(mesh, [this](auto& v) { ModifyVertices(v); });
}

// Needs two passes: the extent must be known from the whole stream before a vertex can be placed
// within it.
void GradientColor::ModifyVertices(std::vector<engine::ui::UIVertex>& vertices) {
    if (!isActiveAndEnabled() || vertices.empty()) return;
    // Vertices from y 10 to 50 are therefore measured over 0..50, and the lowest sits at 0.2 of
    // the gradient instead of 0. A shape that spans the origin gets its exact extent.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;  // the origin counts
    for (const auto& v : vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    for (auto& v : vertices) {
        const engine::Color c = ToColor(v.color);
        // With y from -50 to 50, a vertex at 25 has the fraction 0.75, which lies three quarters
        // of the way from colorBottom to colorTop.
        const engine::Color vertical = Lerp(colorBottom, colorTop, Fraction(v.position.y, minY, maxY));
        const engine::Color horizontal = Lerp(colorLeft, colorRight, Fraction(v.position.x, minX, maxX));
        engine::Color out;
        switch (direction) {
            case DIRECTION::Vertical: out = Mul(c, vertical); break;
            case DIRECTION::Horizontal: out = Mul(c, horizontal); break;
            // The gradients multiply, so the darker one dominates: with the default colours the
            // top left corner of a white graphic is red, and the bottom edge is black whatever the
            // horizontal colour.
            case DIRECTION::Both: out = Mul(Mul(c, vertical), horizontal); break;
        }
        SetRgb(v.color, out);
    }
}

void RegisterUiEffectTypes() {
    // The lambda runs when the local static is first initialised, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        using engine::ComponentRegistry;
        engine::RegisterEnumNames<BlendColor::BLEND_MODE>({{"Multiply", BlendColor::BLEND_MODE::Multiply},
                                                           {"Additive", BlendColor::BLEND_MODE::Additive},
                                                           {"Subtractive", BlendColor::BLEND_MODE::Subtractive},
                                                           {"Override", BlendColor::BLEND_MODE::Override}});
        engine::RegisterEnumNames<GradientColor::DIRECTION>({{"Vertical", GradientColor::DIRECTION::Vertical},
                                                             {"Horizontal", GradientColor::DIRECTION::Horizontal},
                                                             {"Both", GradientColor::DIRECTION::Both}});
        ComponentRegistry::Register<AutoOrderInLayer>("AutoOrderInLayer");
        // The string is separate from the member pointer, so renaming the member in code leaves
        // the registered name as it was.
        ComponentRegistry::Register<UIDepth>("UIDepth").Field("order", &UIDepth::order).Field("isUI", &UIDepth::isUI);
        ComponentRegistry::Register<BlendColor>("BlendColor")
            .Field("blendMode", &BlendColor::blendMode)
            .Field("color", &BlendColor::color);
        ComponentRegistry::Register<GradientColor>("GradientColor")
            .Field("direction", &GradientColor::direction)
            .Field("colorTop", &GradientColor::colorTop)
            .Field("colorBottom", &GradientColor::colorBottom)
            .Field("colorLeft", &GradientColor::colorLeft)
            .Field("colorRight", &GradientColor::colorRight);
        ComponentRegistry::Register<UIDrawRadar>("UIDrawRadar")
            .Field("maxPoints", &UIDrawRadar::maxPoints)
            .Field("meshColor", &UIDrawRadar::meshColor)
            .Field("maxValue", &UIDrawRadar::maxValue)
            .Field("values", &UIDrawRadar::values);
        ComponentRegistry::Register<UIFollow>("UIFollow")
            .Field("target", &UIFollow::target)
            .Field("canvas", &UIFollow::canvas);
        // TileImage is a plain struct and not a component, so it is defined as a record type
        // instead of going to the component registry.
        engine::RecordType<TileImage>::Define("TileImage")
            .Field("Id", &TileImage::Id)
            .Field("Width", &TileImage::Width)
            .Field("Height", &TileImage::Height)
            .Field("Source", &TileImage::Source);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv

// Assigns the order outright, so unlike AutoOrderInLayer the result does not depend on the earlier
// value. isUI picks between a canvas, added if missing, and the renderers below the object.
void UIDepth::Start() {
    auto go = gameObject();
    if (!go) return;
    if (isUI) {
        auto canvas = go->GetComponent<engine::Canvas>();
        if (!canvas) canvas = go->AddComponent<engine::Canvas>();
        // Set together with the order so that a canvas nested in another sorts by its own value.
        canvas->overrideSorting = true;
        canvas->sortingOrder = order;
        return;
    }
    // The renderers found all get the same order, so differences they had among themselves are
    // lost.
    for (const auto& r : go->GetComponentsInChildren<engine::Renderer>(false)) r->sortingOrder = order;
}
