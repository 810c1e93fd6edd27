// Mouse events of colliders for scripts, ray hits under the pointer, press scaling of buttons,
// polygon and alpha hit areas, the listener of every pointer event and the raycast-target
// switches.
#include "widgets/PointerHandlers.h"

#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Selectable.h"
#include "tween/Tween.h"
#include "widgets/MonuseEvent.h"
#include "widgets/RayCastHitControl.h"

using engine::ui::PointerEventPtr;

namespace {
// Whether the first touch is over a UI object of the current event system (never without a
// touch).
bool FirstTouchOverUI() {
    // Also guards the GetTouch(0) below, which needs at least one touch.
    if (engine::Input::touchCount() == 0) return false;
    auto events = engine::EventSystem::current();
    return events && events->IsPointerOverGameObject(engine::Input::GetTouch(0).fingerId);
}
}  // namespace

// ---- MonuseEvent -----------------------------------------------------------------------

bool MonuseEvent::OverUI() const { return checkPointerOverGameObject && FirstTouchOverUI(); }

// The shared gate for the mouse events: a null callback or a touch over UI drops the event
// silently.
void MonuseEvent::Raise(const std::shared_ptr<MonuseDelegate>& cb) {
    if (cb && !OverUI()) cb->Invoke(std::static_pointer_cast<MonuseEvent>(shared_from_this()), parm);
}

void MonuseEvent::OnMouseEnter() { Raise(OnEnter); }
void MonuseEvent::OnMouseOver() { Raise(OnOver); }
void MonuseEvent::OnMouseExit() {
    // Cleared before the UI check inside Raise, so leaving the collider cancels the click even
    // when OnExit is held back. Press, leave, return and release gives OnUp but no OnClick.
    m_clickArmed = false;
    Raise(OnExit);
}
void MonuseEvent::OnMouseDown() {
    // A press over UI must not arm a click, so the check is made here as well as in Raise.
    if (!OnDown || OverUI()) return;
    m_clickArmed = true;
    Raise(OnDown);
}
void MonuseEvent::OnMouseDrag() { Raise(OnDrag); }
void MonuseEvent::OnMouseUp() {
    // The flag is taken and cleared before anything can return or call out, so a release over UI
    // still uses up the press and cannot leave it armed for a later one.
    const bool armed = m_clickArmed;
    m_clickArmed = false;
    if (OverUI()) return;
    Raise(OnUp);
    if (armed) Raise(OnClick);
}
void MonuseEvent::OnMouseUpAsButton() { Raise(OnUpAsButton); }

// ---- RayCastHitControl -----------------------------------------------------------------

void RayCastHitControl::Update() {
    if (!engine::IsAlive(Camera)) return;
    // Skips the whole step, releases included, which is why a new press has to clear the old state
    // below.
    if (FirstTouchOverUI()) return;
    // Has to come before the return for frames without a press or release, because the movement
    // happens in the frames between them. It looks at touches alone: dragging with a mouse does
    // not set the flag.
    if (engine::Input::touchCount() > 0 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Moved) m_moved = true;
    const bool down = engine::Input::GetMouseButtonDown(0);
    const bool up = engine::Input::GetMouseButtonUp(0);
    if (!down && !up) return;
    if (down) {
        // A release skipped over UI left these behind; they must not turn this press's still
        // release into a click on an older object.
        m_moved = false;
        m_pressed.reset();
    }
    // The callbacks may destroy the camera or this component: hold what the step reads.
    const auto self = shared_from_this();
    engine::RaycastHit hit;
    const auto ray = Camera->ScreenPointToRay(engine::Input::mousePosition());
    // Reached just in frames with a press or release, so no ray is cast in the others.
    if (engine::Physics::Raycast(ray, hit) && hit.collider) {
        const auto obj = hit.collider->gameObject();
        if (up) {
            if (OnUpHit) OnUpHit->Invoke(obj);
            // A click needs an unmoved touch and the same object at press and release. The test on
            // obj matters because an expired m_pressed locks to null, and two nulls would compare
            // equal.
            if (!m_moved && obj && obj == m_pressed.lock() && OnClickHit) OnClickHit->Invoke(obj);
        }
        if (down) {
            if (OnDownHit) OnDownHit->Invoke(obj);
            m_pressed = obj;
        }
    }
    // Outside the hit test, so a release over empty space also ends the press.
    if (up) {
        m_pressed.reset();
        m_moved = false;
    }
}

// ---- ButtonPointerScale ----------------------------------------------------------------

void ButtonPointerScale::Start() {
    // Without a button m_ready stays false, and presses and releases then do nothing.
    auto button = gameObject()->GetComponent<engine::ui::Button>();
    if (!button) {
        engine::Debug::LogError("ButtonPointerScale on '" + gameObject()->GetName() + "' has no Button");
        return;
    }
    m_button = button;
    auto target = engine::IsAlive(targetScaleTF) ? targetScaleTF : transform();
    m_target = target;
    // Captured once. Releases go back to this value rather than to the scale at the moment of the
    // press, so quick repeated taps cannot make the object drift in size.
    m_restScale = target->localScale();
    m_ready = true;
}

void ButtonPointerScale::ScaleTo(const engine::Vector3& scale) {
    if (!m_ready) return;
    auto button = m_button.lock();
    auto target = m_target.lock();
    if (!engine::IsAlive(button) || !button->IsInteractable() || !engine::IsAlive(target)) return;
    // Ends a scaling still under way; otherwise the press and release tweens would both write the
    // same scale.
    tween::Tween::KillTweensOf(target.get(), false);
    tween::Tween::LocalScaleTo(target, scale, scaleTime)->SetEase(tween::Ease::Linear);
}

void ButtonPointerScale::OnPointerDown(const PointerEventPtr&) { ScaleTo(targetScale); }
void ButtonPointerScale::OnPointerUp(const PointerEventPtr&) { ScaleTo(m_restScale); }

// ---- NonRectangularButtonImage ---------------------------------------------------------

std::shared_ptr<engine::PolygonCollider2D> NonRectangularButtonImage::areaPolygon() const {
    // Looked up on first use and kept weakly, so a destroyed polygon is noticed and the lookup
    // repeated. While none exists, each call searches again.
    auto found = m_areaPolygon.lock();
    if (!engine::IsAlive(found) && gameObject()) {
        found = gameObject()->GetComponent<engine::PolygonCollider2D>();
        m_areaPolygon = found;
    }
    return engine::IsAlive(found) ? found : nullptr;
}

bool NonRectangularButtonImage::IsRaycastLocationValid(const engine::Vector2& screen,
                                                       const std::shared_ptr<engine::Camera>& cam) const {
    const auto polygon = areaPolygon();
    const auto rt = rectTransform();
    // Without a polygon no point is valid, so the image takes no hits at all.
    if (!polygon || !rt) return false;
    engine::Vector2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen, cam, local)) return false;
    // The screen point has been brought into the rectangle's local space, so the polygon's points
    // are read in that space too.
    return engine::PointInPolygon(polygon->points, local);
}

// With no vertices nothing is drawn, while the hit area remains, as it comes from the polygon and
// not from the mesh.
void NonRectangularButtonImage::OnPopulateMesh(std::vector<engine::ui::UIVertex>& vertices) { vertices.clear(); }

// ---- EventListener ---------------------------------------------------------------------

std::shared_ptr<EventListener> EventListener::Get(const std::shared_ptr<engine::GameObject>& go) {
    if (!engine::IsAlive(go)) return nullptr;
    // Added on first request and found again afterwards, so callers asking for the same object
    // share one listener and its callbacks.
    auto listener = go->GetComponent<EventListener>();
    return listener ? listener : go->AddComponent<EventListener>();
}

// ---- UIPolygonClick --------------------------------------------------------------------

namespace Orv {

void UIPolygonClick::Start() {
    auto image = gameObject()->GetComponent<engine::ui::Image>();
    if (!image) {
        engine::Debug::LogError("UIPolygonClick on '" + gameObject()->GetName() + "' has no Image");
        return;
    }
    // Pixels with alpha below this do not take hits: at 0.05 a click passes through, at 0.5 it
    // lands. The clickable area thus follows the picture instead of its rectangle.
    image->alphaHitTestMinimumThreshold = 0.1f;
    m_ready = true;
}

void UIPolygonClick::OnPointerClick(const PointerEventPtr&) {
    if (m_ready) engine::Debug::Log(gameObject()->GetName());
}

}  // namespace Orv

// ---- RaycastTargetManager --------------------------------------------------------------

int RaycastTargetManager::RaycastTargetAllCallOff(bool offFilterBtn) {
    int n = 0;
    for (const auto& g : engine::ui::Graphic::ActiveGraphics()) {
        // With the filter on, graphics that sit on the same object as a button keep their setting.
        // A label on a child object has no button of its own and is switched off.
        if (offFilterBtn && g->gameObject() && g->gameObject()->GetComponent<engine::ui::Button>()) continue;
        g->raycastTarget = false;
        // Counts the graphics written to, including those that were already off; skipped buttons
        // are not counted.
        ++n;
    }
    return n;
}

int RaycastTargetManager::RaycastTargetAllCallOn() {
    int n = 0;
    // Not an exact undo: nothing records the earlier settings, so active graphics that were off
    // before the switch-off are turned on too. Graphics not active at the time are not reached by
    // either function.
    for (const auto& g : engine::ui::Graphic::ActiveGraphics()) {
        g->raycastTarget = true;
        ++n;
    }
    return n;
}
