/*
 * Turns the touches of each frame into camera movement, unless a slider is being dragged. Update
 * first asks whether the first touch belongs to the UI, then reports a press or release, and then
 * pans with one finger or moves along the view with two, passing each new position through Clamp.
 * m_beginDistance links the frames: a nonzero value means a pinch is under way. LockTarget works
 * apart from this, with a tween that drives lockTime from 0 to 1 and places the camera without the
 * Clamp box.
 */
#include "CameraTouch.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/EventSystem.h"
#include "tween/Tween.h"

namespace Orv {

using engine::Input;
using engine::Quaternion;
using engine::TouchPhase;
using engine::Vector3;

namespace {

bool Moved(const engine::Touch& t) { return t.phase == TouchPhase::Moved; }

// The normalised blend of two rotations, turning the shorter way.
Quaternion Nlerp(const Quaternion& a, Quaternion b, float k) {
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would go the long way round, so b is flipped first.
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion q{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.w + (b.w - a.w) * k};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Opposite inputs can cancel to length zero; returning b avoids dividing by it.
    return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}

}  // namespace

void CameraTouch::Clamp(Vector3& p) const {
    // Upper bound first, then the lower one, so the lower wins where the two cross.
    p.x = std::max(std::min(p.x, maxX), minX);
    p.y = std::max(std::min(p.y, maxY), minY);
    p.z = std::max(std::min(p.z, maxZ), minZ);
}

// Reads touch 0 without a check, so the caller must make sure that there is at least one touch.
bool CameraTouch::FirstTouchOverUi() {
    const engine::Touch first = Input::GetTouch(0);
    const bool ending = first.phase == TouchPhase::Ended || first.phase == TouchPhase::Canceled;
    auto events = engine::EventSystem::current();
    bool over = events && events->IsPointerOverGameObject(first.fingerId);
    if (!over && ending && m_uiFinger == first.fingerId) over = true;
    // Remembers the finger only while it is down over the UI; its last frame clears the memory, so
    // a later touch with the same id is judged afresh.
    if (over && !ending) m_uiFinger = first.fingerId;
    else m_uiFinger.reset();
    return over;
}

void CameraTouch::Update() {
    if (isDragingSlider) return;
    const int count = Input::touchCount();
    const bool down = Input::GetMouseButtonDown(0);
    const bool up = Input::GetMouseButtonUp(0);
    if (count > 0 && FirstTouchOverUi()) {
        if (up) engine::InvokeIfSet(touchCancel, gameObject());
        return;
    }
    if (count == 0) m_uiFinger.reset();
    if (down) engine::InvokeIfSet(touchDown, gameObject());
    else if (up) engine::InvokeIfSet(touchUp, gameObject());

    const auto tf = transform();
    // When one finger of a pinch lifts, m_beginDistance is still set, so this frame skips the pan
    // and only resets it below; panning can start in the next frame.
    if (count == 1 && Moved(Input::GetTouch(0)) && m_beginDistance == 0) {
        const float dx = Input::GetAxis("Mouse X");
        const float dy = Input::GetAxis("Mouse Y");
        const float s = engine::Time::timeScale();
        const Vector3 right = tf->rotation().Rotate({1, 0, 0});
        const Vector3 left{-1, 0, 0};
        // Sideways drags follow the camera's own right axis, but vertical ones follow the world's
        // X axis: with a time scale of 1 and moveRatio 3, a dy of 2 adds 6 to x. A time scale of 0
        // stops the pan.
        Vector3 p = tf->position() - right * (s * moveRatio * dx) - left * (s * moveRatio * dy);
        Clamp(p);
        tf->SetPosition(p);
        m_beginDistance = 0;
        return;
    }
    if (count >= 2) {
        const engine::Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        if (!Moved(a) && !Moved(b)) return;
        const float d = std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
        if (m_beginDistance == 0) m_beginDistance = d;
        if (std::fabs(d - m_beginDistance) <= errorDistance) return;
        // Two touches on one point give no start distance to measure against.
        if (!(m_beginDistance > 0)) {
            m_beginDistance = 0;
            return;
        }
        // The start distance stays fixed during the pinch, so the step is repeated in each frame
        // where a finger moves: from 100 to 150 pixels v is 0.25, and scaleRatio 30 gives 7.5
        // units forward.
        const float v = (d / m_beginDistance - 1) * 0.5f;
        Vector3 p = tf->position() + tf->rotation().Rotate({0, 0, 1}) * (scaleRatio * v);
        Clamp(p);
        tf->SetPosition(p);
        return;
    }
    m_beginDistance = 0;
}

std::shared_ptr<tween::Tween> CameraTouch::LockTarget(const Vector3& position, const Vector3& rotation, float t,
                                                      std::shared_ptr<LockCallback> callBack) {
    lockTime = 0;
    const auto tf = transform();
    const Vector3 fromPos = tf->position();
    const Quaternion fromRot = tf->rotation();
    const Quaternion toRot = Quaternion::Euler(rotation.x, rotation.y, rotation.z);
    // The tween's functions hold the component weakly, so a running flight does not keep it alive.
    std::weak_ptr<CameraTouch> self = std::static_pointer_cast<CameraTouch>(shared_from_this());
    auto tw = tween::Tween::To([self] {
        auto me = self.lock();
        return me ? me->lockTime : 0.0f;
    },
                               [self](float v) {
                                   if (auto me = self.lock()) me->lockTime = v;
                               },
                               1.0f, t);
    tw->SetTarget(tf);
    tw->OnUpdate(tween::TweenCallback::FromFunction([self, fromPos, fromRot, position, toRot] {
        auto me = self.lock();
        if (!engine::IsAlive(me)) return;
        // Holds the progress to 0..1, so the camera cannot pass the target even if the eased value
        // does.
        const float k = std::clamp(me->lockTime, 0.0f, 1.0f);
        const auto camera = me->transform();
        camera->SetPosition(fromPos + (position - fromPos) * k);
        camera->SetRotation(Nlerp(fromRot, toRot, k));
    }));
    if (callBack)
        tw->OnComplete(tween::TweenCallback::FromFunction([self, callBack] {
            auto me = self.lock();
            // The callback still runs when the component is gone, and then gets null.
            callBack->Invoke(me ? me->gameObject() : nullptr);
        }));
    return tw;
}

std::shared_ptr<engine::GameObject> CameraTouch::GetRootGameObjectByName(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    for (const auto& go : engine::GameObject::SceneRootObjects())
        if (go->GetName() == *name) return go;
    return nullptr;
}

}  // namespace Orv
