#pragma once
// Small UI helpers that sit on objects in templates: sorting (AutoOrderInLayer adds the
// enclosing canvas's order to its renderer's once; UIDepth gives its canvas or its renderers a
// fixed order once), and the vertex-colour effects BlendColor and GradientColor, which change
// the red, green and blue of a graphic's vertices (alpha kept) as the mesh is built. Colours are
// mixed as floats and turned back into bytes rounding halves to even. Main thread only.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace Orv {

class AutoOrderInLayer : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AutoOrderInLayer"; }

protected:
    void Update() override;
};

}  // namespace Orv

class UIDepth : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIDepth"; }
    int order = 0;
    bool isUI = true;

protected:
    void Start() override;
};

namespace Orv {

// One channel back to a byte: clamped to 0..1, times 255, halves to even.
uint8_t ToByteEven(float v);

class BlendColor : public engine::Behaviour, public engine::ui::IMeshModifier {
public:
    enum class BLEND_MODE { Multiply = 0, Additive = 1, Subtractive = 2, Override = 3 };
    std::string GetTypeName() const override { return "BlendColor"; }
    BLEND_MODE blendMode = BLEND_MODE::Multiply;
    engine::Color color{0.5f, 0.5f, 0.5f, 1};
    // Takes the triangle stream, changes it and puts it in place of the mesh.
    void ModifyMesh(engine::ui::MeshBuilder& mesh) override;
    // The colour change on a stream of vertices.
    void ModifyVertices(std::vector<engine::ui::UIVertex>& vertices);
};

class GradientColor : public engine::Behaviour, public engine::ui::IMeshModifier {
public:
    enum class DIRECTION { Vertical = 0, Horizontal = 1, Both = 2 };
    std::string GetTypeName() const override { return "GradientColor"; }
    DIRECTION direction = DIRECTION::Both;
    engine::Color colorTop{1, 1, 1, 1};
    engine::Color colorBottom{0, 0, 0, 1};
    engine::Color colorLeft{1, 0, 0, 1};
    engine::Color colorRight{0, 0, 1, 1};
    // Takes the triangle stream, changes it and puts it in place of the mesh.
    void ModifyMesh(engine::ui::MeshBuilder& mesh) override;
    // The colour change on a stream of vertices.
    void ModifyVertices(std::vector<engine::ui::UIVertex>& vertices);
};

// Registers the template component types above, Grey's flag and TileImage (once).
void RegisterUiEffectTypes();

}  // namespace Orv

// One image of an image-collection tile set.
struct TileImage {
    int Id = 0;
    int Width = 0;
    int Height = 0;
    std::string Source;
};
