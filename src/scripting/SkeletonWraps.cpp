// The skeletal-animation runtime as scripts see it (module "Skeleton"): the animation state, its
// track entries and user events, and the two skeleton components, each with the framework's
// members (callback records on states and entries, colour tweens on the components).
#include "engine/assets/DataAssets.h"
#include "lua/Bind.h"
#include "presentation/SkeletonTweenExtensions.h"
#include "presentation/SpineExtension.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonComponents.h"

using skeleton::AnimationState;
using skeleton::SkeletonAnimation;
using skeleton::SkeletonGraphic;
using skeleton::TrackEntry;

namespace {

// These string accessors return copies, so the text does not depend on the entry or event staying
// alive.
std::string EntryAnimation(TrackEntry& e) { return e.AnimationName(); }
bool EntryLoop(TrackEntry& e) { return e.Loop; }
// Changes this one entry; the component's own loop field is left as it is.
void SetEntryLoop(TrackEntry& e, bool v) { e.Loop = v; }
std::string EventName(skeleton::Event& e) { return e.name; }
int EventInt(skeleton::Event& e) { return e.intValue; }
float EventFloat(skeleton::Event& e) { return e.floatValue; }
std::string EventString(skeleton::Event& e) { return e.stringValue; }

// Returns a shared pointer, so whoever holds the state keeps it alive even after the component
// lets go of it.
template <class T>
std::shared_ptr<AnimationState> StateOf(T& c) {
    return c.AnimationState();
}
template <class T>
void Initialize(T& c, bool overwrite) {
    c.Initialize(overwrite);
}
template <class T>
std::shared_ptr<engine::SkeletonDataAsset> DataAsset(T& c) {
    return c.skeletonDataAsset;
}
// Only swaps the pointer and drops the component's hold on the old asset. Initialize is not called
// here, so a script that needs it must call it after the assignment.
template <class T>
void SetDataAsset(T& c, std::shared_ptr<engine::SkeletonDataAsset> a) {
    c.skeletonDataAsset = std::move(a);
}
std::string AnimName(SkeletonAnimation& a) { return a.AnimationName(); }
// Goes through the component's SetAnimationName rather than writing a field, so the component can
// act on the change.
void SetAnimName(SkeletonAnimation& a, const std::string& n) { a.SetAnimationName(n); }
// The colour is returned by value: altering a channel of the result leaves the component unchanged
// until the whole colour is assigned back.
engine::Color SkelColor(SkeletonAnimation& a) { return a.skeletonColor; }
void SetSkelColor(SkeletonAnimation& a, engine::Color c) { a.skeletonColor = c; }
engine::Color GraphicColor(SkeletonGraphic& g) { return g.color; }
void SetGraphicColor(SkeletonGraphic& g, engine::Color c) { g.color = c; }

// What both components share.
template <class T>
void RegisterComponentMembers(lua::Registrar& r) {
    // Members go to the class that r has open, so this template must be called between BeginClass
    // and EndClass. A new component type must offer Initialize, IsValid, Clear, AnimationState and
    // skeletonDataAsset, or its instantiation does not compile.
    r.RegFunction("Initialize", lua::Method<&Initialize<T>>);
    r.RegFunction("IsValid", lua::Method<&T::IsValid>);
    r.RegFunction("Clear", lua::Method<&T::Clear>);
    r.RegVar("AnimationState", lua::Getter<&StateOf<T>>, nullptr);
    r.RegVar("skeletonDataAsset", lua::Getter<&DataAsset<T>>, lua::Setter<&SetDataAsset<T>>);
}

}  // namespace

void Skeleton_AnimationStateWrap::Register(lua::Registrar& r) {
    r.BeginClass<AnimationState>("AnimationState");
    r.RegFunction("SetAnimation", lua::Method<&AnimationState::SetAnimation>);
    r.RegFunction("GetCurrent", lua::Method<&AnimationState::GetCurrent>);
    r.RegFunction("ClearTrack", lua::Method<&AnimationState::ClearTrack>);
    r.RegFunction("ClearTracks", lua::Method<&AnimationState::ClearTracks>);
    // A method bound as a property: scripts read state.TracksCount without parentheses, whereas
    // GetCurrent is called. The null in the setter's place means no write is offered.
    r.RegVar("TracksCount", lua::Getter<&AnimationState::TracksCount>, nullptr);
    // Has to come before EndClass, so that these members join the class opened above.
    Orv::SpineExtension::RegisterStateMembers(r);  // framework members
    r.EndClass();
}

void Skeleton_TrackEntryWrap::Register(lua::Registrar& r) {
    r.BeginClass<TrackEntry>("TrackEntry");
    r.RegVar("TrackIndex", lua::Getter<&TrackEntry::TrackIndex>, nullptr);
    // No setter here, unlike AnimationName on SkeletonAnimation: an entry's animation can be read
    // but not renamed.
    r.RegVar("AnimationName", lua::Getter<&EntryAnimation>, nullptr);
    r.RegVar("Loop", lua::Getter<&EntryLoop>, lua::Setter<&SetEntryLoop>);
    Orv::SpineExtension::RegisterEntryMembers(r);  // framework members
    r.EndClass();
}

void Skeleton_EventWrap::Register(lua::Registrar& r) {
    r.BeginClass<skeleton::Event>("Event");
    // The payload getters are independent of each other and have no setters, so a script can read
    // an event but not alter it through them.
    r.RegVar("Name", lua::Getter<&EventName>, nullptr);
    r.RegVar("Int", lua::Getter<&EventInt>, nullptr);
    r.RegVar("Float", lua::Getter<&EventFloat>, nullptr);
    r.RegVar("String", lua::Getter<&EventString>, nullptr);
    r.EndClass();
}

void Skeleton_SkeletonAnimationWrap::Register(lua::Registrar& r) {
    r.BeginClass<SkeletonAnimation, engine::Behaviour>("SkeletonAnimation");
    RegisterComponentMembers<SkeletonAnimation>(r);
    r.RegVar("AnimationName", lua::Getter<&AnimName>, lua::Setter<&SetAnimName>);
    r.RegVar("loop", lua::Getter<&SkeletonAnimation::loop>, lua::Setter<&SkeletonAnimation::loop>);
    // The field is called skeletonColor, but scripts see color, the same name as on
    // SkeletonGraphic, so one script can tint either component.
    r.RegVar("color", lua::Getter<&SkelColor>, lua::Setter<&SetSkelColor>);
    Orv::SkeletonAnimationExtension::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Skeleton_SkeletonGraphicWrap::Register(lua::Registrar& r) {
    r.BeginClass<SkeletonGraphic, engine::Behaviour>("SkeletonGraphic");
    RegisterComponentMembers<SkeletonGraphic>(r);
    // Bound straight to the field, so assigning it calls no component method, unlike AnimationName
    // on SkeletonAnimation.
    r.RegVar("startingAnimation", lua::Getter<&SkeletonGraphic::startingAnimation>,
             lua::Setter<&SkeletonGraphic::startingAnimation>);
    r.RegVar("startingLoop", lua::Getter<&SkeletonGraphic::startingLoop>, lua::Setter<&SkeletonGraphic::startingLoop>);
    r.RegVar("color", lua::Getter<&GraphicColor>, lua::Setter<&SetGraphicColor>);
    r.RegVar("material", lua::Getter<&SkeletonGraphic::material>, lua::Setter<&SkeletonGraphic::material>);
    Orv::SkeletonGraphicExtension::RegisterMembers(r);  // framework members
    r.EndClass();
}
