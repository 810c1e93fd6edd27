#pragma once
// The record of one pointer event (press, drag, release, click, scroll) handed to UI event
// handlers. The input dispatcher (UIInput) keeps one per pointer while it is pressed or over an
// object and fills in the objects the press, the drag and the hover went to.
#include <cstdint>
#include <memory>

#include "../GameObject.h"
#include "../Math.h"

namespace engine {

class Camera;

// One UI object under a screen point, as a raycast over the UI finds it.
struct RaycastResult {
    std::shared_ptr<GameObject> gameObject;
    Vector2 screenPosition;
    // Front first: 0 is the top-most hit of a raycast.
    int32_t index = 0;
    bool isValid() const { return gameObject != nullptr; }
};

class PointerEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    Vector2 position;       // where the pointer is now, in screen pixels
    Vector2 delta;          // movement since the last event
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;    // the wheel or two-finger scroll of a scroll event
    InputButton button = InputButton::Left;
    int32_t pointerId = 0;  // the touch or mouse pointer that raised the event

    std::shared_ptr<GameObject> pointerEnter;     // the object the pointer is over
    std::shared_ptr<GameObject> pointerPress;     // the object that took the press (null after the press ends)
    std::shared_ptr<GameObject> rawPointerPress;  // the object under the pointer when it was pressed
    std::shared_ptr<GameObject> pointerDrag;      // the object that takes the drag
    // The top-most UI object under the pointer at this event (the object the event was
    // delivered to), and the one under it at the press.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The cameras that draw the canvases of the entered and the pressed object; null for an
    // overlay canvas.
    std::shared_ptr<Camera> enterEventCamera;
    std::shared_ptr<Camera> pressEventCamera;
    bool dragging = false;
    bool eligibleForClick = false;  // a release now would be a click
    int32_t clickCount = 0;         // clicks in a row on one object, each within 0.3 s of the last
    float clickTime = 0;            // unscaled time of the last click

    // A handler marks the event used so that handlers looked at after it can leave it.
    void Use() { m_used = true; }
    bool used() const { return m_used; }
    void Reset() { m_used = false; }

private:
    bool m_used = false;
};

}  // namespace engine
