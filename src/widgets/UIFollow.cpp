/*
 * Projects a world position into a UI rectangle's plane once per Follow call, using the rectangle
 * that Awake looked up.
 */
#include "UIFollow.h"

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

// The cast gives null on an object with a plain transform, and Follow then returns at once.
void UIFollow::Awake() { recTransform = std::dynamic_pointer_cast<engine::RectTransform>(transform()); }

void UIFollow::Follow() {
    if (!engine::IsAlive(target) || !engine::IsAlive(canvas) || !engine::IsAlive(recTransform)) return;
    auto main = engine::Camera::main();
    if (!main) return;
    const engine::Vector3 screen = main->WorldToScreenPoint(target->position());
    engine::Vector3 world;
    // When the point cannot be projected onto the plane, the element and mousePos keep their last
    // position.
    if (!engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(recTransform, {screen.x, screen.y},
                                                                         canvas->worldCamera, world))
        return;
    mousePos = world;
    recTransform->SetPosition(world);
}
