#pragma once
// The UI input dispatcher: turns pointer presses, moves, releases and scrolls into the handler
// calls of EventHandlers.h, the way a touch screen's input reaches UI widgets. The player and
// tests drive it, naming the object under the pointer (or a screen point, which a raycast over
// the raycast-target graphics turns into the object).
//
// One pointer, step by step:
//   Press(over, p):   the pointer enters `over` (exit and enter handlers along the change of
//                     object); the pointer-down handler from `over` up through its parents takes
//                     the press (failing that, the click handler); the drag handler found the
//                     same way is told a drag may start.
//   Move(over, p):    enter and exit as the pointer changes object; once a pressed pointer has
//                     moved dragThreshold pixels from its press the drag begins; every move of a
//                     dragging pointer is a drag (when the drag went to another object than the
//                     press, the press is let go and no click follows).
//   Release(over, p): pointer-up to the object that took the press; a click when the click
//                     handler under the pointer is that object; otherwise a drop on the object
//                     under the pointer if a drag was going; the end of the drag; and the
//                     pointer leaves (pointers are touches).
// Click(target) is a press and a release on the target without movement. A handler that throws
// is reported in the log (as the engine reports callbacks) and the other handlers still run.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../GameObject.h"
#include "EventHandlers.h"

namespace engine::ui {

class Slider;
class InputField;

class UIInput {
public:
    // Pixels a pressed pointer moves before a drag begins.
    static float dragThreshold;

    static void Press(const std::shared_ptr<GameObject>& over, const Vector2& position = {}, int32_t pointerId = 0);
    static void Move(const std::shared_ptr<GameObject>& over, const Vector2& position, int32_t pointerId = 0);
    static void Release(const std::shared_ptr<GameObject>& over, const Vector2& position = {}, int32_t pointerId = 0);
    // The same with the object under the screen point found by RaycastAt.
    static void PressAt(const Vector2& position, int32_t pointerId = 0);
    static void MoveAt(const Vector2& position, int32_t pointerId = 0);
    static void ReleaseAt(const Vector2& position, int32_t pointerId = 0);

    // A press and a release on the target at the centre of its rectangle.
    static void Click(const std::shared_ptr<GameObject>& target, int32_t pointerId = 0);
    // A press on `target` at `from`, moves in `steps` equal parts to `to` over the same object,
    // and a release there over `releaseOver` (the target when null).
    static void Drag(const std::shared_ptr<GameObject>& target, const Vector2& from, const Vector2& to, int steps = 4,
                     const std::shared_ptr<GameObject>& releaseOver = nullptr, int32_t pointerId = 0);
    // A wheel or two-finger scroll over the object (scroll handlers from it up through its parents).
    static void Scroll(const std::shared_ptr<GameObject>& over, const Vector2& delta, int32_t pointerId = 0);

    // What a user's hand does to a value widget: nothing unless it is interactable; true when
    // it took the input.
    static bool SetSliderValue(const std::shared_ptr<Slider>& slider, float value);
    // Focuses the field and types the text; false when it is not interactable.
    static bool Type(const std::shared_ptr<InputField>& field, const std::string& text);
    // Ends the editing of a focused field (onEndEdit); false when it was not being edited.
    static bool EndEdit(const std::shared_ptr<InputField>& field);

    // The object of the top-most active raycast-target graphic whose rectangle holds the
    // screen point (canvas sorting order first, then the later in the hierarchy), or null.
    static std::shared_ptr<GameObject> RaycastAt(const Vector2& position);
    // Every such graphic's object, front first. A graphic is seen through its canvas's camera
    // (inside that camera's viewport), not under a canvas group that lets raycasts through,
    // not where an enabled clip mask above it leaves the point outside (up to its graphic
    // raycaster's object), and only where its own location test agrees (an image's alpha
    // threshold, for example).
    static std::vector<RaycastResult> RaycastAll(const Vector2& position);

    // The record of a pointer the dispatcher knows, or null.
    static PointerEventPtr PointerData(int32_t pointerId);
    // Forgets every pointer (no handler is told).
    static void Reset();

    // The nearest object, from `go` up through its parents, with an active and enabled
    // component implementing H; null when none.
    template <class H>
    static std::shared_ptr<GameObject> GetEventHandler(const std::shared_ptr<GameObject>& go);
    // Calls `method` on every active and enabled component of `go` implementing H; true when
    // there was one.
    template <class H>
    static bool Execute(const std::shared_ptr<GameObject>& go, const PointerEventPtr& e,
                        void (H::*method)(const PointerEventPtr&));
    // Execute on the object GetEventHandler finds; that object, or null.
    template <class H>
    static std::shared_ptr<GameObject> ExecuteHierarchy(const std::shared_ptr<GameObject>& go, const PointerEventPtr& e,
                                                        void (H::*method)(const PointerEventPtr&)) {
        auto target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, e, method);
        return target;
    }

private:
    static bool Handles(const Component& c);
    static void Guard(const std::function<void()>& call);
    static void HandleEnterExit(const PointerEventPtr& e, const std::shared_ptr<GameObject>& over);
};

template <class H>
std::shared_ptr<GameObject> UIInput::GetEventHandler(const std::shared_ptr<GameObject>& go) {
    for (auto t = go ? go->transform() : nullptr; t; t = t->parent()) {
        auto obj = t->gameObject();
        if (!IsAlive(obj) || !obj->activeInHierarchy()) continue;
        for (const auto& c : obj->components())
            if (dynamic_cast<H*>(c.get()) && Handles(*c)) return obj;
    }
    return nullptr;
}

template <class H>
bool UIInput::Execute(const std::shared_ptr<GameObject>& go, const PointerEventPtr& e,
                      void (H::*method)(const PointerEventPtr&)) {
    if (!IsAlive(go) || !go->activeInHierarchy()) return false;
    bool any = false;
    const auto components = go->components();
    for (const auto& c : components) {
        H* h = dynamic_cast<H*>(c.get());
        if (!h || !Handles(*c)) continue;
        any = true;
        Guard([&] { (h->*method)(e); });
    }
    return any;
}

}  // namespace engine::ui
