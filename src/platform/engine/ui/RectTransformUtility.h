#pragma once
// Screen points and rect transforms: where a screen point's ray meets a rectangle's plane, in
// world space and in the rectangle's own space. The camera is the one drawing the rectangle's
// canvas, or null for a canvas drawn over the screen (screen pixels are then world units, and
// the ray runs straight along z).
#include <memory>

#include "../Camera.h"
#include "../Math.h"
#include "../Transform.h"

namespace engine {

class Canvas;

class RectTransformUtility {
public:
    // The world point where the ray through the screen point meets the rectangle's plane;
    // false (and the output untouched) when it misses the plane or there is no rectangle.
    static bool ScreenPointToWorldPointInRectangle(const std::shared_ptr<RectTransform>& rect, const Vector2& screen,
                                                   const std::shared_ptr<Camera>& cam, Vector3& world);
    // The same point in the rectangle's local space (x, y).
    static bool ScreenPointToLocalPointInRectangle(const std::shared_ptr<RectTransform>& rect, const Vector2& screen,
                                                   const std::shared_ptr<Camera>& cam, Vector2& local);
    // Whether that local point lies in the rectangle (edges included).
    static bool RectangleContainsScreenPoint(const std::shared_ptr<RectTransform>& rect, const Vector2& screen,
                                             const std::shared_ptr<Camera>& cam);
    // A world point as a screen point: through the camera, or its x and y without one.
    static Vector2 WorldToScreenPoint(const std::shared_ptr<Camera>& cam, const Vector3& world);
    // The ray through a screen point: the camera's, or straight along +z from z = -100000
    // without one.
    static Ray ScreenPointToRay(const std::shared_ptr<Camera>& cam, const Vector2& screen);

    // The camera whose view a UI object is drawn in: its root canvas's camera for a
    // screen-space-camera or world-space canvas, null for an overlay canvas (or a camera
    // canvas without a live camera), and null when the object is under no canvas.
    static std::shared_ptr<Camera> EventCameraOf(const Transform& t);
};

}  // namespace engine
