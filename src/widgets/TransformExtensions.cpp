/*
 * Gives scripts plain-number access to transforms, clears their children, launches flights and
 * switches the objects of components. Each operation first passes its object through Alive, which
 * throws for a null or destroyed one, so nothing is changed in that case. C++ callers get vectors
 * from the getters, while Three and TransformPoint3 turn the same results into three Lua numbers.
 * A flight is a Trajectory set up first and then handed to Fly, whose tween drives it. The two
 * RegisterMembers functions bind all this to script names.
 */
#include "TransformExtensions.h"

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "lua/Bind.h"
#include "presentation/Trajectory.h"
#include "tween/Tween.h"

namespace Orv {

namespace {

// Returns the very reference it was given, so a call can be chained onto the check without copying
// the pointer; the result is valid only as long as the caller's pointer. The word in `what` goes
// into the message, as in "the transform is null or destroyed".
template <class P>
const P& Alive(const P& p, const char* what) {
    if (!engine::IsAlive(p)) throw std::runtime_error(std::string("the ") + what + " is null or destroyed");
    return p;
}
const TransformExtensions::T& Alive(const TransformExtensions::T& t) { return Alive(t, "transform"); }

// Pushes x first and z last, and the 3 tells Lua how many values on top of the stack are results,
// so a script receives them in the order x, y, z.
lua::Returns Push3(lua_State* L, const engine::Vector3& v) {
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return {3};
}

// The getters count their placeholders as arguments and hand back three numbers.
template <engine::Vector3 (*Get)(const TransformExtensions::T&)>
lua::Returns Three(const TransformExtensions::T& t, Placeholder, Placeholder, Placeholder, lua_State* L) {
    // Get runs before Push3 is entered, so when it throws for a destroyed transform no number has
    // been pushed.
    return Push3(L, Get(t));
}

// Needs no placeholders, because its three numbers are real input; only the result has to be
// spread over three Lua values.
lua::Returns TransformPoint3(const TransformExtensions::T& t, float x, float y, float z, lua_State* L) {
    return Push3(L, TransformExtensions::TransformPointXYZ(t, x, y, z));
}

// Shared by both public variants. Only direct children are walked, and a destroyed parent is
// refused before any child is touched.
void RemoveChildren(const TransformExtensions::T& t, bool immediate) {
    // A copy: destroying at once takes the children out of the list being walked.
    const auto children = Alive(t)->children();
    // Goes backwards: with children A, B and C, C is destroyed first, then B, then A.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto go = (*it)->gameObject();
        if (!go) continue;
        // With the deferred call the children still exist for the rest of the frame, so code that
        // counts them right after RemoveAllChildren still finds them; the immediate call is for
        // callers that need them gone on return.
        if (immediate) engine::Object::DestroyImmediate(go);
        else engine::Object::Destroy(go);
    }
}

// Tweens the flight's elapsed time from its present value up to its full time, over that same
// time: a flight of 2 s runs to the value 2 in 2 s. The time is read here, so the flight must be
// initialised before this call. Both lambdas hold the flight by shared pointer, which keeps it
// alive after the function that made it has returned.
std::shared_ptr<tween::Tween> Fly(const std::shared_ptr<Trajectory>& flight) {
    return tween::Tween::To([flight] { return flight->elapseTime; },
                            [flight](float v) {
                                // Stored before Update runs, so that Update sees this step's time
                                // and not the previous one.
                                flight->elapseTime = v;
                                flight->Update();
                            },
                            flight->time, flight->time);
}

}  // namespace

void TransformExtensions::SetLocalPositionXYZ(const T& t, float x, float y, float z) { Alive(t)->SetLocalPosition({x, y, z}); }
void TransformExtensions::SetPositionXYZ(const T& t, float x, float y, float z) { Alive(t)->SetPosition({x, y, z}); }
void TransformExtensions::SetLocalRotation(const T& t, float x, float y, float z, float w) {
    // The parts go in the order x, y, z, w, with w the scalar, so no rotation is 0, 0, 0, 1. A
    // caller that wants a pure rotation must pass a quaternion of unit length.
    Alive(t)->SetLocalRotation(engine::Quaternion(x, y, z, w));
}
void TransformExtensions::SetLocalEulerAngles(const T& t, float x, float y, float z) {
    // The angles become a quaternion first, so this ends in the same engine setter as
    // SetLocalRotation.
    Alive(t)->SetLocalRotation(engine::Quaternion::Euler(x, y, z));
}
void TransformExtensions::SetLocalScale(const T& t, float s) { Alive(t)->SetLocalScale({s, s, s}); }
void TransformExtensions::SetLocalScaleXYZ(const T& t, float x, float y, float z) { Alive(t)->SetLocalScale({x, y, z}); }
// Stands for the whole scale only when that is uniform, as after SetLocalScale: after
// SetLocalScaleXYZ with 2, 3, 1 it gives 2 and says nothing of the rest.
float TransformExtensions::GetLocalScale(const T& t) { return Alive(t)->localScale().x; }
engine::Vector3 TransformExtensions::GetLocalScaleXYZ(const T& t) { return Alive(t)->localScale(); }
engine::Vector3 TransformExtensions::GetPositionXYZ(const T& t) { return Alive(t)->position(); }
engine::Vector3 TransformExtensions::GetLocalPositionXYZ(const T& t) { return Alive(t)->localPosition(); }
engine::Vector3 TransformExtensions::TransformPointXYZ(const T& t, float x, float y, float z) {
    return Alive(t)->TransformPoint({x, y, z});
}

std::shared_ptr<engine::RectTransform> TransformExtensions::GetRectTransform(const T& t) {
    // The cast gives null for a plain transform and otherwise shares ownership with `t`. Reading
    // the name for the message is possible because Alive has already ruled out a null `t`.
    auto rect = std::dynamic_pointer_cast<engine::RectTransform>(Alive(t));
    if (!rect) throw std::runtime_error("the transform of \"" + t->GetName() + "\" is not a rect transform");
    return rect;
}

void TransformExtensions::RemoveAllChildren(const T& t) { RemoveChildren(t, false); }
void TransformExtensions::RemoveAllChildrenImmediate(const T& t) { RemoveChildren(t, true); }

std::shared_ptr<tween::Tween> TransformExtensions::DoTrajectoryWithTargetSpeedG(const T& t, const engine::Vector3& target,
                                                                                float speed, float g) {
    auto flight = std::make_shared<Trajectory>();
    // Must come before Fly, which takes the tween's end value and length from the flight's time.
    flight->InitWithTargetSpeedG(Alive(t), target, speed, g);
    return Fly(flight);
}

std::shared_ptr<tween::Tween> TransformExtensions::DoTrajectoryWithTargetDurationG(const T& t,
                                                                                   const engine::Vector3& target,
                                                                                   float duration, float g) {
    auto flight = std::make_shared<Trajectory>();
    // Follows the same path as the speed variant, but the caller fixes the duration instead of the
    // speed.
    flight->InitWithTargetDurationG(Alive(t), target, duration, g);
    return Fly(flight);
}

// The strings are the names scripts call, so changing one breaks the scripts that use it, while
// the C++ names can change freely.
void TransformExtensions::RegisterMembers(lua::Registrar& r) {
    r.RegFunction("SetLocalPositionXYZ", lua::Method<&TransformExtensions::SetLocalPositionXYZ>);
    r.RegFunction("SetPositionXYZ", lua::Method<&TransformExtensions::SetPositionXYZ>);
    r.RegFunction("SetLocalRotation", lua::Method<&TransformExtensions::SetLocalRotation>);
    r.RegFunction("SetLocalEulerAngles", lua::Method<&TransformExtensions::SetLocalEulerAngles>);
    r.RegFunction("SetLocalScale", lua::Method<&TransformExtensions::SetLocalScale>);
    r.RegFunction("SetLocalScaleXYZ", lua::Method<&TransformExtensions::SetLocalScaleXYZ>);
    r.RegFunction("GetLocalScale", lua::Method<&TransformExtensions::GetLocalScale>);
    // The vector getters are bound through Three: for a local scale of 1, 2, 3 a script passes the
    // transform and three values of any kind and gets 1, 2, 3 back. GetLocalScale returns a single
    // float and is bound directly.
    r.RegFunction("GetLocalScaleXYZ", lua::Method<&Three<&TransformExtensions::GetLocalScaleXYZ>>);
    r.RegFunction("GetPositionXYZ", lua::Method<&Three<&TransformExtensions::GetPositionXYZ>>);
    r.RegFunction("GetLocalPositionXYZ", lua::Method<&Three<&TransformExtensions::GetLocalPositionXYZ>>);
    r.RegFunction("TransformPointXYZ", lua::Method<&TransformPoint3>);
    r.RegFunction("GetRectTransform", lua::Method<&TransformExtensions::GetRectTransform>);
    r.RegFunction("RemoveAllChildren", lua::Method<&TransformExtensions::RemoveAllChildren>);
    r.RegFunction("RemoveAllChildrenImmediate", lua::Method<&TransformExtensions::RemoveAllChildrenImmediate>);
    r.RegFunction("DoTrajectoryWithTargetSpeedG", lua::Method<&TransformExtensions::DoTrajectoryWithTargetSpeedG>);
    r.RegFunction("DoTrajectoryWithTargetDurationG", lua::Method<&TransformExtensions::DoTrajectoryWithTargetDurationG>);
}

void ComponentExtensions::SetActive(const std::shared_ptr<engine::Component>& c, bool active) {
    Alive(c, "component");
    // A live component without an object is passed over silently; only a null or destroyed
    // component throws.
    if (auto go = c->gameObject()) go->SetActive(active);
}

bool ComponentExtensions::ActiveSelf(const std::shared_ptr<engine::Component>& c) {
    Alive(c, "component");
    auto go = c->gameObject();
    // A component without an object counts as inactive.
    return go && go->activeSelf();
}

void ComponentExtensions::RegisterMembers(lua::Registrar& r) {
    r.RegFunction("SetActive", lua::Method<&ComponentExtensions::SetActive>);
    r.RegFunction("ActiveSelf", lua::Method<&ComponentExtensions::ActiveSelf>);
}

}  // namespace Orv
