/*
 * Turns axis values into the vertices of a fan and feeds them to the graphic's mesh step.
 * UpdateDate stores the input and sizes the vertex array, Refresh recomputes the positions and
 * marks the graphic dirty, and ModifyMesh later builds triangles from the stored positions. Check
 * stands before the writes in both UpdateDate and Refresh.
 */
#include "UIDrawRadar.h"

#include <cmath>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Transform.h"

void UIDrawRadar::Check(size_t limits, size_t valueCount, size_t points) const {
    // With 5 axes, points may be 0 (the array is not sized yet) or 6, the centre plus one per
    // axis.
    const size_t axes = maxPoints.size();
    if (limits != axes || valueCount != axes || (points != 0 && points != axes + 1))
        throw std::invalid_argument("UIDrawRadar: " + std::to_string(axes) + " axis end points, " +
                                    std::to_string(limits) + " limits and " + std::to_string(valueCount) +
                                    " values" + (points ? " for " + std::to_string(points) + " points" : std::string()) +
                                    "; the counts must agree");
    for (size_t i = 0; i < axes; ++i)
        if (!engine::IsAlive(maxPoints[i]))
            throw std::invalid_argument("UIDrawRadar: axis end point " + std::to_string(i) + " is missing");
}

void UIDrawRadar::UpdateDate(const std::vector<float>& limits, const std::vector<float>& newValues) {
    Check(limits.size(), newValues.size(), vertexes.size());
    maxValue = limits;
    values = newValues;
    if (vertexes.empty()) vertexes.assign(values.size() + 1, engine::Vector2{0, 0});
    Refresh();
}

void UIDrawRadar::Refresh() {
    if (!vertexes.empty()) {
        Check(maxValue.size(), values.size(), vertexes.size());
        vertexes[0] = {0, 0};
        for (size_t i = 0; i < maxPoints.size(); ++i) {
            // A value of 5 with a limit of 10 gives k = 0.5, half way along the axis. k is not
            // clamped: a value of 15 lands at 1.5 times the distance.
            const float k = values[i] / maxValue[i];
            const engine::Vector2 end = maxPoints[i]->anchoredPosition();
            const engine::Vector2 p{k * end.x, k * end.y};
            vertexes[i + 1] = std::isfinite(p.x) && std::isfinite(p.y) ? p : engine::Vector2{0, 0};
        }
    }
    if (auto g = GetComponent<engine::ui::Graphic>()) g->SetAllDirty();
}

void UIDrawRadar::ModifyMesh(engine::ui::MeshBuilder& mesh) {
    if (vertexes.empty()) return;
    mesh.Clear();
    const auto color = engine::ui::Color32::From(meshColor);
    for (const auto& p : vertexes) mesh.AddVert({p.x, p.y, 0}, color, {0, 0});
    const int n = static_cast<int>(vertexes.size());
    if (n < 2) return;
    // With 5 axes n is 6: i = 1 to 4 pair with i + 1, and i = 5 wraps to 6 % 5 = 1.
    for (int i = 1; i <= n - 1; ++i) mesh.AddTriangle(0, i, i + 1 <= n - 1 ? i + 1 : (i + 1) % (n - 1));
}
