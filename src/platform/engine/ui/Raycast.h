#pragma once
// Pointer hits on the UI: a rectangular clip mask hides (and makes unhittable) the parts of
// its children outside its own rectangle; a graphic raycaster finds the graphics under its
// canvas that a screen point hits. Canvases draw in overlay space here, so a world rectangle is
// a screen rectangle. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "../Component.h"
#include "../Math.h"

namespace engine::ui {

class Graphic;

class RectClip : public Behaviour {
public:
    std::string GetTypeName() const override { return "RectClip"; }
    // Whether a screen point lies inside the mask's rectangle.
    bool Contains(const Vector2& p) const;
};

class GraphicRaycaster : public Behaviour {
public:
    std::string GetTypeName() const override { return "GraphicRaycaster"; }
    // The graphics under this object that take raycasts, are active and enabled and contain p,
    // with no enabled clip mask above them (up to this object) that leaves p outside; the one
    // drawn last (deepest in the hierarchy order) first.
    std::vector<std::shared_ptr<Graphic>> Raycast(const Vector2& p) const;

    // Whether an enabled clip mask on the graphic's object or above it, up to and including
    // `top` (to the root when null), leaves p outside.
    static bool ClippedAt(const Graphic& g, const Vector2& p, const GameObject* top);
    // The nearest active and enabled raycaster on the graphic's object or above it; null when
    // none.
    static std::shared_ptr<GraphicRaycaster> Of(const Graphic& g);
};

}  // namespace engine::ui
