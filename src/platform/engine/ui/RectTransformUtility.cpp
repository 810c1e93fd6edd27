/*
 * Maps screen points onto a rectangle's plane and world points back to the screen. The containment
 * test builds on the local-point conversion, that one on the world-point conversion, and a miss at
 * the lowest step comes back up as false. EventCameraOf supplies the camera these calls expect.
 */
#include "RectTransformUtility.h"

#include <cmath>

#include "../GameObject.h"
#include "Canvas.h"

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(const std::shared_ptr<Camera>& cam, const Vector2& screen) {
    if (IsAlive(cam)) return cam->ScreenPointToRay({screen.x, screen.y, 0});
    // The far starting point keeps planes at ordinary depths ahead of the ray: a rectangle facing
    // it at z = 50 is met at distance 100050.
    return Ray({screen.x, screen.y, -100000.0f}, {0, 0, 1});
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const std::shared_ptr<RectTransform>& rect,
                                                              const Vector2& screen, const std::shared_ptr<Camera>& cam,
                                                              Vector3& world) {
    if (!IsAlive(rect)) return false;
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
    const Ray ray = ScreenPointToRay(cam, screen);
    // The plane passes through the rectangle's position and turns with it, so tilted rectangles
    // work too.
    const Plane plane(rect->rotation().Rotate({0, 0, -1}), rect->position());
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return false;
    world = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const std::shared_ptr<RectTransform>& rect,
                                                              const Vector2& screen, const std::shared_ptr<Camera>& cam,
                                                              Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
    const Vector3 l = rect->InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const std::shared_ptr<RectTransform>& rect, const Vector2& screen,
                                                        const std::shared_ptr<Camera>& cam) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screen, cam, local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const std::shared_ptr<Camera>& cam, const Vector3& world) {
    if (!IsAlive(cam)) return {world.x, world.y};
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

std::shared_ptr<Camera> RectTransformUtility::EventCameraOf(const Transform& t) {
    std::shared_ptr<Canvas> root;
    for (auto p = std::static_pointer_cast<Transform>(std::const_pointer_cast<Object>(t.shared_from_this())); p;
         p = p->parent()) {
        auto go = p->gameObject();
        if (!go) continue;
        // Each find replaces the one before, so the topmost active canvas decides and the settings
        // of nested canvases are ignored.
        if (auto c = go->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    }
    if (!root || root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    auto cam = root->worldCamera;
    if (IsAlive(cam) && cam->isActiveAndEnabled()) return cam;
    // Without a usable camera of its own, a world-space canvas falls back to the main camera.
    return root->renderMode == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

}  // namespace engine
