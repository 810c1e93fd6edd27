/*
 * Turns the pointer's ray and button state into enter, over, exit, press, drag and release calls
 * on the object that was hit. The frame step reads the input and picks the main camera, the camera
 * overload makes the ray, and the ray overload does the cast and sends the events. Two weak
 * references, to the hovered and the pressed object, carry over between frames, and each event
 * follows from comparing them with the new hit.
 */
#include "MouseEvents.h"

#include "../Camera.h"
#include "../GameObject.h"
#include "../Input.h"
#include "../World.h"

namespace engine {

namespace {

struct State {
    std::weak_ptr<GameObject> hover, press;
    bool pressedBefore = false;  // the press began in an earlier frame (drags start after it)
};

State& S() {
    static State s;
    return s;
}

void Send(const std::shared_ptr<GameObject>& go, void (IMouseHandler::*event)()) {
    // An object that was destroyed while hovered or pressed gets no farewell event.
    if (!IsAlive(go)) return;
    // Copied: a handler may add or remove components.
    const auto comps = go->components();
    for (const auto& c : comps) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        auto* h = dynamic_cast<IMouseHandler*>(c.get());
        // Tested again for each component, because an earlier handler in this loop may have
        // destroyed or disabled a later one.
        if (!b || !h || c->IsDestroyed() || !b->isActiveAndEnabled()) continue;
        World::Guarded([&] { (h->*event)(); });
    }
}

}  // namespace

void MouseEvents::Step(const Ray* ray, int layerMask, bool down, bool held, bool up) {
    State& s = S();
    std::shared_ptr<GameObject> now;
    RaycastHit hit;
    if (ray && Physics::Raycast(*ray, hit, std::numeric_limits<float>::infinity(), layerMask))
        now = hit.collider->gameObject();

    auto before = s.hover.lock();
    if (before != now) {
        // Updated before the sends, so a handler that asks for the hovered object gets the new
        // one.
        s.hover = now;
        Send(before, &IMouseHandler::OnMouseExit);
        Send(now, &IMouseHandler::OnMouseEnter);
    }
    Send(now, &IMouseHandler::OnMouseOver);

    if (down) {  // a new press ends any earlier one that never saw its release
        s.press = now;
        s.pressedBefore = false;
        Send(now, &IMouseHandler::OnMouseDown);
    }
    auto pressedObj = s.press.lock();
    // The flag is still false in the frame of the press, so the first drag comes one frame later:
    // down in frame 1, drag in frame 2 if the button is still held.
    if (pressedObj && held && !up && s.pressedBefore) Send(pressedObj, &IMouseHandler::OnMouseDrag);
    if (pressedObj) s.pressedBefore = true;
    if (up && pressedObj) {
        // The press is forgotten before the handlers run; pressed() is already null inside
        // OnMouseUp, and the local pointer keeps the object for both sends.
        s.press.reset();
        s.pressedBefore = false;
        Send(pressedObj, &IMouseHandler::OnMouseUp);
        if (pressedObj == s.hover.lock()) Send(pressedObj, &IMouseHandler::OnMouseUpAsButton);
    }
    // A handler may have destroyed the pressed object during this step.
    if (!IsAlive(pressedObj)) s.press.reset();
}

void MouseEvents::Step(const Camera* camera, const Vector2& screenPoint, bool down, bool held, bool up) {
    if (!camera || camera->IsDestroyed() || !camera->isActiveAndEnabled()) {
        Step(nullptr, 0, down, held, up);
        return;
    }
    const Ray ray = camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    Step(&ray, camera->cullingMask & Physics::DefaultRaycastLayers, down, held, up);
}

void MouseEvents::FrameStep() {
    State& s = S();
    // Nothing to hit and nobody to tell: skip the camera and the cast.
    if (Physics::ColliderCount() == 0 && s.hover.expired() && s.press.expired()) return;
    const bool down = Input::GetMouseButtonDown(0), held = Input::GetMouseButton(0), up = Input::GetMouseButtonUp(0);
    if (Input::touchCount() == 0) {
        // The button state still goes through, so a pressed object can hear its release with no
        // ray to cast.
        Step(static_cast<const Ray*>(nullptr), 0, down, held, up);
        return;
    }
    const Vector3 m = Input::mousePosition();
    const auto cam = Camera::main();
    Step(cam.get(), {m.x, m.y}, down, held, up);
}

std::shared_ptr<GameObject> MouseEvents::hovered() {
    auto h = S().hover.lock();
    return IsAlive(h) ? h : nullptr;
}

std::shared_ptr<GameObject> MouseEvents::pressed() {
    auto p = S().press.lock();
    return IsAlive(p) ? p : nullptr;
}

void MouseEvents::Reset() { S() = State(); }

}  // namespace engine
