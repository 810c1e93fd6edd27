/*
 * Turns pointer input into movement of the hero camera along its local x. Each frame Update takes
 * at most one branch: a press opens a drag, the drag places the camera, the release decides
 * between a click, a switch and a plain return, and the return eases the camera to 0. The flags
 * m_bBeginDrag and m_bMoveToCenter carry the state between frames, and isEndInvoke marks a return
 * that follows a hero selection, so that its arrival is announced.
 */
#include "Slide3DComponent.h"

#include <algorithm>
#include <cmath>

#include "delaycall/DelayedCall.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/UIInput.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kClickMove = 0.1f;
constexpr float kSwitchMove = 2;
constexpr float kFarSide = 10;
constexpr float kHalfScreenTravel = 5.5f;

Vector2 PointerPosition() {
    if (Input::touchCount() == 1) return Input::GetTouch(0).position;
    const Vector3 m = Input::mousePosition();
    return {m.x, m.y};
}

}  // namespace

// With two or more touches no press, release or drag is handled, so an open drag with no return
// pending leaves the camera where it is.
void Slide3DComponent::Update() {
    if (!engine::IsAlive(m_heroCamera)) return;
    const auto camera = m_heroCamera->transform();
    const float x = camera->localPosition().x;
    const bool few = Input::touchCount() < 2;
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (down && few) Press(x);
    else if (up && few && m_bBeginDrag) Release(x);
    else if (m_bBeginDrag && !down && !up && few) Drag(camera);
    else if (m_bMoveToCenter) ReturnToCentre(camera, x);
}

void Slide3DComponent::Press(float x) {
    const Vector3 m = Input::mousePosition();
    const auto hits = engine::ui::UIInput::RaycastAll({m.x, m.y});
    if (hits.empty()) {
        if (m_bBeginDrag) m_bMoveToCenter = false;
        return;
    }
    // Only a press on the carousel itself (or a live part of it) starts a drag.
    const auto top = hits.front().gameObject;
    const auto self = gameObject();
    const bool mine = top == self || (engine::IsAlive(top) && top->activeInHierarchy() &&
                                      top->transform()->IsChildOf(self ? self->transform() : nullptr));
    if (!mine) return;
    m_beginTouchPos = PointerPosition();
    m_preMovePosX = x;
    m_bBeginDrag = true;
    m_bMoveToCenter = false;
}

// Arms the return before the callbacks run, so that the camera comes home after a click, a short
// drag or a veto alike.
void Slide3DComponent::Release(float x) {
    isEndInvoke = false;
    m_bBeginDrag = false;
    m_bMoveToCenter = true;
    m_curCameraToCenterPos = x;
    const float d = std::fabs(x - m_preMovePosX);
    if (d <= kClickMove) {
        engine::InvokeIfSet(m_onClick);
        return;
    }
    // The distance counts from where the press found the camera: pressed at 1 during a return and
    // released at 2.5, it moved 1.5, so no switch follows although 2.5 is past TOCENTERDISTANCE.
    if (d < kSwitchMove) return;
    int32_t side;
    float jumpTo;
    if (x < -TOCENTERDISTANCE) {
        side = 0;
        jumpTo = kFarSide;
    } else if (x > TOCENTERDISTANCE) {
        side = 1;
        jumpTo = -kFarSide;
    } else {
        return;
    }
    engine::InvokeIfSet(m_slideBegin, side);
    if (m_isCanJump && !m_isCanJump->Invoke(side)) return;
    Switch(jumpTo);
}

void Slide3DComponent::Switch(float pos) {
    SetCameraPosition(pos);
    OnHeroSelected();
}

// Places the camera from the whole distance since the press, so rounding does not add up over
// frames. On a screen 1920 wide, a pointer moved 480 pixels to the right gives -480 / 960 * 5.5 =
// -2.75; if the press was at the centre, Release takes that as side 0 with a jump to 10.
void Slide3DComponent::Drag(const std::shared_ptr<engine::Transform>& camera) {
    // Half the screen's width in whole pixels; a screen too narrow for one gives no step.
    const int half = engine::Screen::width() / 2;
    if (half == 0) return;
    const float p = PointerPosition().x;
    Vector3 local = camera->localPosition();
    local.x = (m_beginTouchPos.x - p) / static_cast<float>(half) * kHalfScreenTravel;
    camera->SetLocalPosition(local);
}

void Slide3DComponent::ReturnToCentre(const std::shared_ptr<engine::Transform>& camera, float x) {
    if (x != 0) {
        // t runs from 0 where the return began to 1 at the centre. k is capped at s, so a positive
        // s keeps at least a tenth of its speed: s = 2 and k = 2 give 2 at the start and 0.2 close
        // to the centre.
        const float t = std::clamp(1 - std::fabs(x) / std::fabs(m_curCameraToCenterPos), 0.0f, 1.0f);
        const float s = m_SwitchSpeed ? m_SwitchSpeed->Evaluate(t) : 1.0f;
        const float k = m_CameraDamping ? std::max(std::min(m_CameraDamping->Evaluate(t), s), 0.0f) : 0.0f;
        // A curve that asks for a negative speed holds the camera rather than pushing it away.
        const float step = std::max(engine::Time::deltaTime() * (s - 0.9f * t * k), 0.0f);
        x = x > 0 ? std::max(x - step, 0.0f) : std::min(x + step, 0.0f);
        camera->SetLocalPosition({x, 0, camera->localPosition().z});
    }
    // The step above is clamped at 0, so this exact comparison already holds in the frame of
    // arrival.
    if (x == 0) {
        m_bMoveToCenter = false;
        if (isEndInvoke) engine::InvokeIfSet(m_slideEnd);
    }
}

void Slide3DComponent::SetCameraPosition(float pos) {
    if (!engine::IsAlive(m_heroCamera)) return;
    const auto camera = m_heroCamera->transform();
    camera->SetLocalPosition({pos, 0, camera->localPosition().z});
    m_bMoveToCenter = true;
    m_curCameraToCenterPos = pos;
}

void Slide3DComponent::SetHeroLocalPosY(float posX, float posY) {
    if (!engine::IsAlive(heroPanel)) return;
    heroPanel->SetLocalPosition({posX, posY, heroPanel->localPosition().z});
}

void Slide3DComponent::OnHeroSelected() {
    isEndInvoke = true;
    // Otherwise the timer of an earlier switch could show the panel before the new wait is over.
    delaycall::DelayedCall::Cancel(timer);
    timer = nullptr;
    if (!engine::IsAlive(heroPanel)) return;
    const auto panel = heroPanel->gameObject();
    if (!panel) return;
    panel->SetActive(false);
    // The panel is held weakly: the call must not keep it (or this component) alive, and does
    // nothing once it is gone.
    std::weak_ptr<engine::GameObject> weak = panel;
    timer = delaycall::DelayedCall::Register(m_flow, [weak] {
        if (auto p = weak.lock(); engine::IsAlive(p)) p->SetActive(true);
    });
}
