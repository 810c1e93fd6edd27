#pragma once
// Mouse events of colliders: once per frame the pointer's ray picks the nearest live collider,
// and the behaviours on that collider's object that implement IMouseHandler hear of it:
//   enter (the pointer came over it), over (every frame while over, the entering one included),
//   exit (the pointer left it, or it stopped being hit: disabled, inactive, destroyed),
//   down (the button went down over it; it becomes the pressed object),
//   drag (every later frame while the button stays held after a down on it, wherever the
//   pointer is), up (the button went up after a down on it, wherever the pointer is) and
//   up-as-button (after up, when it is also the object under the pointer).
// In one frame the order is exit, enter, over, down, drag, up, up-as-button. Only active,
// enabled behaviours hear anything; a handler that throws is logged like any failing behaviour
// and the others still run.
//
//   class Knob : public engine::Behaviour, public engine::IMouseHandler {
//       void OnMouseUpAsButton() override { ... }
//   };
//
// Main thread only.
#include <memory>

#include "Physics.h"

namespace engine {

class Camera;
class GameObject;

class IMouseHandler {
public:
    virtual ~IMouseHandler() = default;
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseExit() {}
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    virtual void OnMouseUpAsButton() {}
};

class MouseEvents {
public:
    // One frame of pointer state: the pointer's ray (null when there is no pointer to cast,
    // e.g. no camera: nothing is under it), the layers it can hit, and the primary button's
    // down, held and up of this frame.
    static void Step(const Ray* ray, int layerMask, bool down, bool held, bool up);
    // The same through a camera: the ray from the camera through the screen point (pixels from
    // the bottom-left corner), on the camera's culling layers but "Ignore Raycast"; no camera,
    // or a disabled or destroyed one, has nothing under the pointer.
    static void Step(const Camera* camera, const Vector2& screenPoint, bool down, bool held, bool up);

    // The frame loop calls FrameStep at the start of every update phase, after the input of
    // the frame took effect and before the behaviours' updates: the pointer is the input's mouse
    // (the first touch), present while a touch is down and in the frame it ends, cast through
    // the main camera. Once the finger has lifted nothing is under the pointer, so the object
    // it was over hears its exit in the next frame. Without colliders, and with no hovered or
    // pressed object, the step costs nothing.
    static void FrameStep();

    // The object under the pointer after the last step, and the one pressed on (null: none).
    static std::shared_ptr<GameObject> hovered();
    static std::shared_ptr<GameObject> pressed();
    // Forgets both without telling anyone (a new world).
    static void Reset();
};

}  // namespace engine
