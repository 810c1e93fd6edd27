#pragma once
// A radar (spider) chart drawn as a fan over the graphic on its object: point 0 is the centre,
// point i + 1 lies on axis i at values[i] / limits[i] of the way to that axis's end point (the
// anchored position of maxPoints[i]). The point array is sized by the first UpdateDate and keeps
// that size; a later call with other counts is refused and changes nothing. An axis whose point
// cannot be placed (a limit of 0, or a value or limit that is not finite) sits at the centre.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {
class RectTransform;
}

class UIDrawRadar : public engine::Behaviour, public engine::ui::IMeshModifier {
public:
    std::string GetTypeName() const override { return "UIDrawRadar"; }

    std::vector<std::shared_ptr<engine::RectTransform>> maxPoints;
    engine::Color meshColor = engine::Color::white();
    std::vector<float> maxValue;
    std::vector<float> values;
    std::vector<engine::Vector2> vertexes;

    // Stores limits and values and refreshes. Counts that differ (limits, values, axis end
    // points, or the point array of an earlier call) or a missing end point raise
    // std::invalid_argument naming them; nothing changes then.
    void UpdateDate(const std::vector<float>& limits, const std::vector<float>& newValues);
    // Places the points again and asks for a new mesh (the same checks as UpdateDate).
    void Refresh();
    // With points, the mesh becomes the fan of triangles (0, i, i + 1), closed from the last axis
    // back to the first; with none, the graphic's own mesh stays.
    void ModifyMesh(engine::ui::MeshBuilder& mesh) override;

private:
    void Check(size_t limits, size_t values, size_t points) const;
};
