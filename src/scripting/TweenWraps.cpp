// The tweening stand-in as scripts see it (module "Tween"): the handle a tween-returning member
// gives, with its settings, state and completion callback.
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "tween/Tween.h"

using tween::Tween;

namespace {

// The two forms of Kill: without an argument a script gets complete = false, so Kill() equals
// Kill(false).
void Kill0(Tween& t) { t.Kill(false); }
void Kill1(Tween& t, bool complete) { t.Kill(complete); }
// The chained settings hand the tween back.
std::shared_ptr<Tween> OnComplete(Tween& t, tween::TweenCallback::Ptr callback) {
    t.OnComplete(std::move(callback));
    // Needs a tween that is already owned by a shared_ptr. The result shares that ownership, so
    // t:SetEase(1):SetDelay(0.5) configures one and the same tween.
    return t.shared_from_this();
}
std::shared_ptr<Tween> SetEase(Tween& t, int ease) {
    // The range is checked before the cast, so a bad number never becomes an Ease and the tween
    // keeps its old setting: 3 is accepted, 4 raises "ease must be 0 to 3, got 4".
    if (ease < 0 || ease > 3) throw lua::Error("ease must be 0 to 3, got " + std::to_string(ease));
    t.SetEase(static_cast<tween::Ease>(ease));
    return t.shared_from_this();
}
std::shared_ptr<Tween> SetUpdate(Tween& t, bool ignoreTimeScale) {
    t.SetUpdate(ignoreTimeScale);
    return t.shared_from_this();
}
std::shared_ptr<Tween> SetDelay(Tween& t, float seconds) {
    t.SetDelay(seconds);
    return t.shared_from_this();
}
std::shared_ptr<Tween> SetLoops(Tween& t, int loops) {
    t.SetLoops(loops);
    return t.shared_from_this();
}

}  // namespace

void Tween_TweenWrap::Register(lua::Registrar& r) {
    r.BeginClass<Tween>("Tween");
    r.RegFunction("Kill", lua::ExtensionOverloads<&Kill0, &Kill1>);
    r.RegFunction("IsPlaying", lua::Method<&Tween::IsPlaying>);
    r.RegFunction("IsComplete", lua::Method<&Tween::IsComplete>);
    r.RegFunction("OnComplete", lua::Method<&OnComplete>);
    r.RegFunction("SetEase", lua::Method<&SetEase>);
    r.RegFunction("SetUpdate", lua::Method<&SetUpdate>);
    r.RegFunction("SetDelay", lua::Method<&SetDelay>);
    r.RegFunction("SetLoops", lua::Method<&SetLoops>);
    r.RegFunction("Duration", lua::Method<&Tween::Duration>);
    r.RegFunction("Elapsed", lua::Method<&Tween::Elapsed>);
    // These numbers are what SetEase casts to tween::Ease, so they must match that enum's values;
    // adding an ease also means raising the upper limit checked in SetEase.
    r.RegConstant("Linear", 0);
    r.RegConstant("InQuad", 1);
    r.RegConstant("OutQuad", 2);
    r.RegConstant("InOutQuad", 3);
    r.RegVar("EndValue", lua::Getter<&Tween::EndValue>, nullptr);
    r.EndClass();
}
