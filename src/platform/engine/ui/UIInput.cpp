/*
 * Drives UI handlers from one record per pointer id, which holds the press, drag and click state
 * between calls. Press, Move and Release first update that record, then send exit and enter calls,
 * and only then the press, drag or click calls, so handlers read current data from the event. The
 * ...At methods pick the object with RaycastAt; the others trust the object they are given. Press
 * opens a sequence that Release closes, and a Release with no open press sends nothing. All
 * handlers of a pointer share the same event object.
 */
#include "UIInput.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "../Debug.h"
#include "../Time.h"
#include "../World.h"
#include "Canvas.h"
#include "CanvasGroup.h"
#include "RectTransformUtility.h"
#include "Graphic.h"
#include "Raycast.h"
#include "Selectable.h"

namespace engine::ui {

float UIInput::dragThreshold = 10.0f;

namespace {

// Two clicks on one object within this many seconds count as a double click.
constexpr float kMultiClickTime = 0.3f;

// Lives from a pointer's first use until Reset. The click target is held weakly so that
// remembering it does not keep the object alive; once expired it matches no later press.
struct PointerState {
    PointerEventPtr data = std::make_shared<PointerEventData>();
    bool pressed = false;
    std::weak_ptr<GameObject> lastClick;  // for counting clicks in a row
};

// Allocated on first use and never deleted, so no static destructor takes it down at exit.
std::map<int32_t, PointerState>& Pointers() {
    static auto* pointers = new std::map<int32_t, PointerState>();
    return *pointers;
}

// Creates the record when the id is new. References into a std::map survive the adding of other
// ids, so a handler may drive another pointer in mid-dispatch.
PointerState& StateOf(int32_t id) {
    PointerState& s = Pointers()[id];
    s.data->pointerId = id;
    return s;
}

void MoveTo(PointerEventData& d, const Vector2& position) {
    // Taken before the position is overwritten, as it needs the old one.
    d.delta = position - d.position;
    d.position = position;
    d.Reset();
}

std::shared_ptr<Camera> CameraOf(const std::shared_ptr<GameObject>& go) {
    auto t = IsAlive(go) ? go->transform() : nullptr;
    return t ? RectTransformUtility::EventCameraOf(*t) : nullptr;
}

// The object the event goes to is the current raycast's.
void Aim(PointerEventData& d, const std::shared_ptr<GameObject>& over, const Vector2& position) {
    d.pointerCurrentRaycast = RaycastResult{over, position, 0};
    d.enterEventCamera = CameraOf(over);
}

// The object and its ancestors, nearest first and root last; empty for null.
std::vector<std::shared_ptr<GameObject>> Chain(const std::shared_ptr<GameObject>& go) {
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto t = go ? go->transform() : nullptr; t; t = t->parent())
        if (auto obj = t->gameObject()) out.push_back(obj);
    return out;
}

Vector2 CentreOf(const std::shared_ptr<GameObject>& go) {
    if (!go) return {};
    const Rect r = WorldRectOf(*go->transform());
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The drawing order of a graphic: its canvas's sorting order, then its place in the hierarchy.
std::vector<int64_t> DrawKey(const Graphic& g) {
    // Built from the leaf up and then reversed, so a graphic at child 1 of root 5 under a canvas
    // of order 2 gives {2, 5, 1}. Vectors compare element by element and a parent's key is a
    // prefix of its child's, so the child counts as later. The nearest active canvas sets the
    // order; with none it is 0.
    std::vector<int64_t> path;
    int sorting = 0;
    bool haveCanvas = false;
    for (auto t = g.transform(); t; t = t->parent()) {
        if (!haveCanvas)
            if (auto go = t->gameObject())
                if (auto canvas = go->GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
                    sorting = canvas->sortingOrder;
                    haveCanvas = true;
                }
        if (t->parent()) {
            path.push_back(t->GetSiblingIndex());
        } else {
            const auto& roots = World::Get().objects();
            auto go = t->gameObject();
            auto it = std::find(roots.begin(), roots.end(), go);
            path.push_back(static_cast<int64_t>(it - roots.begin()));
        }
    }
    path.push_back(sorting);
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

bool UIInput::Handles(const Component& c) {
    // A component that is not a Behaviour has no enabled state to ask for, so it counts unless
    // destroyed.
    if (c.IsDestroyed()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
    return true;
}

void UIInput::Guard(const std::function<void()>& call) { World::Guarded(call); }

void UIInput::HandleEnterExit(const PointerEventPtr& e, const std::shared_ptr<GameObject>& over) {
    if (e->pointerEnter == over) return;
    const auto oldChain = Chain(e->pointerEnter);
    const auto newChain = Chain(over);
    auto inOld = [&](const std::shared_ptr<GameObject>& g) {
        return std::find(oldChain.begin(), oldChain.end(), g) != oldChain.end();
    };
    // The nearest shared ancestor gets neither call: going from A/B to A/C exits B and enters C
    // while A hears nothing. With no shared ancestor both chains run to their roots.
    std::shared_ptr<GameObject> common;
    for (const auto& g : newChain)
        if (inOld(g)) {
            common = g;
            break;
        }
    for (const auto& g : oldChain) {
        if (g == common) break;
        Execute<IPointerExitHandler>(g, e, &IPointerExitHandler::OnPointerExit);
    }
    // Changed between the two loops, so exit handlers still see the old object and enter handlers
    // the new one.
    e->pointerEnter = over;
    for (const auto& g : newChain) {
        if (g == common) break;
        Execute<IPointerEnterHandler>(g, e, &IPointerEnterHandler::OnPointerEnter);
    }
}

void UIInput::Press(const std::shared_ptr<GameObject>& over, const Vector2& position, int32_t pointerId) {
    PointerState& s = StateOf(pointerId);
    const PointerEventPtr e = s.data;
    // Comes before MoveTo so that the old press ends at its own last position and object, not at
    // the new ones.
    if (s.pressed) Release(e->pointerEnter, e->position, pointerId);  // a press never overlaps another
    MoveTo(*e, position);
    // The jump from where the pointer was last seen is not movement of this press.
    e->delta = {};
    e->pressPosition = position;
    e->eligibleForClick = true;
    e->dragging = false;
    e->rawPointerPress = over;
    Aim(*e, over, position);
    // Copies that stay as they were at the press, while Aim renews the current raycast and camera
    // on every move.
    e->pointerPressRaycast = e->pointerCurrentRaycast;
    e->pressEventCamera = e->enterEventCamera;
    HandleEnterExit(e, over);

    // A click later needs this object to be the click handler too. If a child takes the
    // pointer-down and only its parent handles clicks, the press belongs to the child and no click
    // follows.
    auto pressed = ExecuteHierarchy<IPointerDownHandler>(over, e, &IPointerDownHandler::OnPointerDown);
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
    e->pointerPress = pressed;
    s.pressed = true;

    e->pointerDrag = GetEventHandler<IDragHandler>(over);
    if (e->pointerDrag)
        Execute<IInitializePotentialDragHandler>(e->pointerDrag, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void UIInput::Move(const std::shared_ptr<GameObject>& over, const Vector2& position, int32_t pointerId) {
    PointerState& s = StateOf(pointerId);
    const PointerEventPtr e = s.data;
    MoveTo(*e, position);
    Aim(*e, over, position);
    HandleEnterExit(e, over);
    // An unpressed pointer, or one without a live drag target, gets enter and exit calls only.
    if (!s.pressed || !IsAlive(e->pointerDrag)) return;
    if (!e->dragging) {
        // Measured from the press and not from the last move, so small moves add up. With the
        // threshold at 10, going from (0, 0) to (6, 8) is exactly 10 and starts the drag.
        const Vector2 d = position - e->pressPosition;
        if (std::sqrt(d.x * d.x + d.y * d.y) < dragThreshold) return;
        Execute<IBeginDragHandler>(e->pointerDrag, e, &IBeginDragHandler::OnBeginDrag);
        e->dragging = true;
    }
    // Sends the pointer-up once: the press is then null, so later moves pass through here without
    // a second call. When one object holds both press and drag, the press stays and a click may
    // still follow.
    if (e->pointerPress != e->pointerDrag) {
        if (e->pointerPress) Execute<IPointerUpHandler>(e->pointerPress, e, &IPointerUpHandler::OnPointerUp);
        e->eligibleForClick = false;
        e->pointerPress = nullptr;
        e->rawPointerPress = nullptr;
    }
    Execute<IDragHandler>(e->pointerDrag, e, &IDragHandler::OnDrag);
}

void UIInput::Release(const std::shared_ptr<GameObject>& over, const Vector2& position, int32_t pointerId) {
    PointerState& s = StateOf(pointerId);
    const PointerEventPtr e = s.data;
    if (!s.pressed) return;
    MoveTo(*e, position);
    Aim(*e, over, position);
    HandleEnterExit(e, over);
    // Cleared before the up, click and drop calls, so a nested Release of this pointer returns at
    // once.
    s.pressed = false;

    if (e->pointerPress) Execute<IPointerUpHandler>(e->pointerPress, e, &IPointerUpHandler::OnPointerUp);
    const auto clickHandler = GetEventHandler<IPointerClickHandler>(over);
    if (e->pointerPress && e->pointerPress == clickHandler && e->eligibleForClick) {
        const float now = Time::unscaledTime();
        // Each click is timed against the one before, not the first: clicks at 1.0, 1.2 and 1.4 s
        // count 1, 2, 3, and one at 1.8 s starts again at 1.
        if (e->pointerPress == s.lastClick.lock() && now - e->clickTime < kMultiClickTime) ++e->clickCount;
        else e->clickCount = 1;
        e->clickTime = now;
        s.lastClick = e->pointerPress;
        Execute<IPointerClickHandler>(e->pointerPress, e, &IPointerClickHandler::OnPointerClick);
    } else if (e->pointerDrag && e->dragging)
        ExecuteHierarchy<IDropHandler>(over, e, &IDropHandler::OnDrop);
    if (e->pointerDrag && e->dragging) Execute<IEndDragHandler>(e->pointerDrag, e, &IEndDragHandler::OnEndDrag);

    // The click time, count and last target are left alone, because the next click is counted from
    // them.
    e->eligibleForClick = false;
    e->pointerPress = nullptr;
    e->rawPointerPress = nullptr;
    e->pointerDrag = nullptr;
    e->dragging = false;
    HandleEnterExit(e, nullptr);
}

void UIInput::PressAt(const Vector2& p, int32_t id) { Press(RaycastAt(p), p, id); }
void UIInput::MoveAt(const Vector2& p, int32_t id) { Move(RaycastAt(p), p, id); }
void UIInput::ReleaseAt(const Vector2& p, int32_t id) { Release(RaycastAt(p), p, id); }

// No raycast is made, so the target is reached even where another graphic covers it.
void UIInput::Click(const std::shared_ptr<GameObject>& target, int32_t pointerId) {
    const Vector2 p = CentreOf(target);
    Press(target, p, pointerId);
    Release(target, p, pointerId);
}

void UIInput::Drag(const std::shared_ptr<GameObject>& target, const Vector2& from, const Vector2& to, int steps,
                   const std::shared_ptr<GameObject>& releaseOver, int32_t pointerId) {
    // At least one step keeps the division below from being by zero. From x 0 to 100 in 4 steps
    // the moves land at 25, 50, 75 and 100.
    steps = std::max(steps, 1);
    Press(target, from, pointerId);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Move(target, from + (to - from) * t, pointerId);
    }
    Release(releaseOver ? releaseOver : target, to, pointerId);
}

void UIInput::Scroll(const std::shared_ptr<GameObject>& over, const Vector2& delta, int32_t pointerId) {
    PointerState& s = StateOf(pointerId);
    const PointerEventPtr e = s.data;
    e->Reset();
    e->scrollDelta = delta;
    ExecuteHierarchy<IScrollHandler>(over, e, &IScrollHandler::OnScroll);
    // Cleared because the record is shared with later events, which must not carry this scroll.
    e->scrollDelta = {};
}

bool UIInput::SetSliderValue(const std::shared_ptr<Slider>& slider, float value) {
    if (!IsAlive(slider) || !slider->IsInteractable()) return false;
    slider->SetValue(value);
    return true;
}

bool UIInput::Type(const std::shared_ptr<InputField>& field, const std::string& text) {
    if (!IsAlive(field) || !field->IsInteractable()) return false;
    field->ActivateInputField();
    field->AppendText(text);
    return true;
}

bool UIInput::EndEdit(const std::shared_ptr<InputField>& field) {
    // Interactability is not asked for, so a field that became non-interactable while focused can
    // still be ended.
    if (!IsAlive(field) || !field->isFocused()) return false;
    field->DeactivateInputField();
    return true;
}

std::shared_ptr<GameObject> UIInput::RaycastAt(const Vector2& position) {
    auto hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

std::vector<RaycastResult> UIInput::RaycastAll(const Vector2& position) {
    Canvas::PlaceCameraCanvases();
    std::vector<std::pair<std::vector<int64_t>, std::shared_ptr<GameObject>>> found;
    for (const auto& g : Graphic::ActiveGraphics()) {
        // The tests go before DrawKey, which climbs to the root and searches the root list, so
        // only real hits pay for it.
        if (!g->raycastTarget || !g->ContainsScreenPoint(position)) continue;
        auto t = g->transform();
        if (!t || !CanvasGroup::BlocksRaycastsAt(*t)) continue;
        if (!g->IsRaycastLocationValid(position, RectTransformUtility::EventCameraOf(*t))) continue;
        // Clip masks cut hits as the graphic's raycaster sees them: up to the raycaster's
        // object, or to the root where none is above.
        const auto raycaster = GraphicRaycaster::Of(*g);
        if (GraphicRaycaster::ClippedAt(*g, position, raycaster ? raycaster->gameObject().get() : nullptr)) continue;
        found.emplace_back(DrawKey(*g), g->gameObject());
    }
    // Greatest key first puts the front graphic first: {2, 0} comes before {1, 9}. Equal keys,
    // such as two graphics on one object, keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RaycastResult> out;
    out.reserve(found.size());
    for (auto& f : found)
        out.push_back(RaycastResult{std::move(f.second), position, static_cast<int32_t>(out.size())});
    return out;
}

PointerEventPtr UIInput::PointerData(int32_t pointerId) {
    // Looks up without StateOf, so asking about an unknown pointer creates no record.
    auto it = Pointers().find(pointerId);
    return it == Pointers().end() ? nullptr : it->second.data;
}

// Click history goes too, so the next click counts 1, and a Release of a pointer that was down
// does nothing. Callers holding a record from PointerData keep it, but it is no longer updated.
void UIInput::Reset() { Pointers().clear(); }

}  // namespace engine::ui
