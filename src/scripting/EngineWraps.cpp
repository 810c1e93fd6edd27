// The engine stand-in's classes as scripts see them (module "Engine"): the object root, scene
// objects, components, behaviours (with routines), transforms, and the time, application and
// log services.
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EulerAngles.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/assets/FieldCodec.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "tween/Tween.h"
#include "widgets/TransformExtensions.h"

using namespace engine;

namespace {
// Binds the core engine classes for scripts, one Register function per class, each opening a
// class, adding its members and closing it again. The free functions adapt engine calls to fixed
// signatures: those for object members take the object first, while the time, application and log
// ones take none and call static functions. Overloaded engine calls get one function per form, and
// the registration joins the forms again under a single script name. Base classes are named at
// registration, so the chain from Object through Component to Behaviour and Transform mirrors the
// native one.
std::string Name(Object& o) { return o.GetName(); }
void SetName(Object& o, const std::string& n) { o.SetName(n); }
void Destroy(std::shared_ptr<Object> o) { Object::Destroy(o); }
// Has its own name because the address of an overloaded function would be ambiguous as a template
// argument; the delay is passed on unchanged.
void DestroyAfter(std::shared_ptr<Object> o, float delay) { Object::Destroy(o, delay); }
std::shared_ptr<GameObject> Create(const std::string& name) { return GameObject::Create(name); }
// By registered type name (a derived type's component answers for its base); nil when none.
std::shared_ptr<Component> GetComponentNamed(GameObject& g, const std::string& typeName) {
    return FindComponentByTypeName(g, typeName);
}
bool ActiveSelf(GameObject& g) { return g.activeSelf(); }
bool ActiveInHierarchy(GameObject& g) { return g.activeInHierarchy(); }
std::shared_ptr<Transform> GoTransform(GameObject& g) { return g.transform(); }
std::shared_ptr<GameObject> CGameObject(Component& c) { return c.gameObject(); }
std::shared_ptr<Transform> CTransform(Component& c) { return c.transform(); }
bool Enabled(Behaviour& b) { return b.enabled(); }
void SetEnabled(Behaviour& b, bool v) { b.SetEnabled(v); }
bool IsActiveAndEnabled(Behaviour& b) { return b.isActiveAndEnabled(); }
// Returns nothing, so a script gets no handle to the routine it starts; the stop function
// registered for Behaviour takes no particular routine and ends them all.
void StartCoroutine(Behaviour& b, std::shared_ptr<IEnumerator> e) { b.StartCoroutine(std::move(e)); }
// Leaves the choice about the world position to the engine's own one-argument call; SetParentKeep
// lets the script state it.
void SetParent(Transform& t, std::shared_ptr<Transform> p) { t.SetParent(p); }
void SetParentKeep(Transform& t, std::shared_ptr<Transform> p, bool worldPositionStays) { t.SetParent(p, worldPositionStays); }
std::shared_ptr<Transform> Parent(Transform& t) { return t.parent(); }
int ChildCount(Transform& t) { return t.childCount(); }
Vector3 LocalPosition(Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.SetLocalPosition(v); }
Vector3 Position(Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.SetPosition(v); }
Vector3 LocalScale(Transform& t) { return t.localScale(); }
void SetLocalScale(Transform& t, Vector3 v) { t.SetLocalScale(v); }
// The angles come from a helper that works on the transform, not from a member of Transform as the
// position and scale do.
Vector3 LocalEuler(Transform& t) { return LocalEulerAnglesOf(t); }
float DeltaTime() { return Time::deltaTime(); }
float UnscaledDeltaTime() { return Time::unscaledDeltaTime(); }
float TimeNow() { return Time::time(); }
float UnscaledTime() { return Time::unscaledTime(); }
// Stays a double where the other clocks are floats: at 100000 seconds neighbouring floats are
// 1/128 of a second apart, too coarse for timing short steps.
double Realtime() { return Time::realtimeSinceStartup(); }
int FrameCount() { return Time::frameCount(); }
float TimeScale() { return Time::timeScale(); }
void SetTimeScale(float v) { Time::setTimeScale(v); }
std::string DataPath() { return Application::persistentDataPath(); }
// The platform crosses as a name rather than an enum number, so scripts compare it with strings.
std::string PlatformName() { return RuntimePlatformName(Application::platform()); }
// The form without an argument exits with code 0.
void Quit() { Application::Quit(0); }
void QuitWith(int code) { Application::Quit(code); }
void Log(const std::string& m) { Debug::Log(m); }
void LogWarning(const std::string& m) { Debug::LogWarning(m); }
void LogError(const std::string& m) { Debug::LogError(m); }
}  // namespace

void Engine_ObjectWrap::Register(lua::Registrar& r) {
    // No base is given, which makes this the root that GameObject and Component build on.
    r.BeginClass<Object>("Object");
    // The forms differ in argument count: Destroy(o) takes the first, while Destroy(o, 2) takes
    // the second with a delay of 2.
    r.RegFunction("Destroy", lua::Overloads<&Destroy, &DestroyAfter>);
    r.RegFunction("GetInstanceID", lua::Method<&Object::GetInstanceID>);
    r.RegVar("name", lua::Getter<&Name>, lua::Setter<&SetName>);
    r.EndClass();
}

void Engine_GameObjectWrap::Register(lua::Registrar& r) {
    r.BeginClass<GameObject, Object>("GameObject");
    r.RegFunction("Find", lua::Function<&GameObject::Find>);
    // Construction runs through Create, so a script makes an object from a name and receives the
    // shared pointer the factory returns.
    r.RegFunction("New", lua::New<lua::Factory<&Create>>);
    r.RegFunction("SetActive", lua::Method<&GameObject::SetActive>);
    // A free function can serve as a method here because its first parameter is the object the
    // script calls it on.
    r.RegFunction("GetComponent", lua::Method<&GetComponentNamed>);
    // Read-only, as is activeInHierarchy; scripts change the state through SetActive.
    r.RegVar("activeSelf", lua::Getter<&ActiveSelf>, nullptr);
    r.RegVar("activeInHierarchy", lua::Getter<&ActiveInHierarchy>, nullptr);
    r.RegVar("transform", lua::Getter<&GoTransform>, nullptr);
    r.EndClass();
}

void Engine_ComponentWrap::Register(lua::Registrar& r) {
    r.BeginClass<Component, Object>("Component");
    r.RegVar("gameObject", lua::Getter<&CGameObject>, nullptr);
    r.RegVar("transform", lua::Getter<&CTransform>, nullptr);
    // Adds to the class currently open in the registrar, so it has to stay between BeginClass and
    // EndClass.
    Orv::ComponentExtensions::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Engine_BehaviourWrap::Register(lua::Registrar& r) {
    r.BeginClass<Behaviour, Component>("Behaviour");
    r.RegFunction("StartCoroutine", lua::Method<&StartCoroutine>);
    r.RegFunction("StopAllCoroutines", lua::Method<&Behaviour::StopAllCoroutines>);
    r.RegVar("enabled", lua::Getter<&Enabled>, lua::Setter<&SetEnabled>);
    r.RegVar("isActiveAndEnabled", lua::Getter<&IsActiveAndEnabled>, nullptr);
    r.EndClass();
}

void Engine_TransformWrap::Register(lua::Registrar& r) {
    r.BeginClass<Transform, Component>("Transform");
    // SetParent(p) and SetParent(p, false) share this name, the second passing false as
    // worldPositionStays.
    r.RegFunction("SetParent", lua::ExtensionOverloads<&SetParent, &SetParentKeep>);
    r.RegFunction("GetChild", lua::Method<&Transform::GetChild>);
    r.RegFunction("Find", lua::Method<&Transform::Find>);
    r.RegFunction("GetSiblingIndex", lua::Method<&Transform::GetSiblingIndex>);
    r.RegFunction("SetSiblingIndex", lua::Method<&Transform::SetSiblingIndex>);
    // Has no setter, so reparenting from a script goes through SetParent, where the world position
    // choice can be made.
    r.RegVar("parent", lua::Getter<&Parent>, nullptr);
    r.RegVar("childCount", lua::Getter<&ChildCount>, nullptr);
    r.RegVar("localPosition", lua::Getter<&LocalPosition>, lua::Setter<&SetLocalPosition>);
    r.RegVar("position", lua::Getter<&Position>, lua::Setter<&SetPosition>);
    r.RegVar("localScale", lua::Getter<&LocalScale>, lua::Setter<&SetLocalScale>);
    // Scripts can read the angles but not assign them under this name.
    r.RegVar("localEulerAngles", lua::Getter<&LocalEuler>, nullptr);
    // Needs the Transform class still open, for the same reason as the extension members of
    // Component.
    Orv::TransformExtensions::RegisterMembers(r);  // framework members
    r.EndClass();
}

void Engine_RectTransformWrap::Register(lua::Registrar& r) {
    // Registers no members of its own; the entry makes the type known to scripts with Transform as
    // its base.
    r.BeginClass<RectTransform, Transform>("RectTransform");
    r.EndClass();
}

void Engine_IEnumeratorWrap::Register(lua::Registrar& r) {
    // Stands outside the Object hierarchy, since no base is given. Scripts can step an enumerator
    // by hand with MoveNext or hand it to StartCoroutine.
    r.BeginClass<IEnumerator>("IEnumerator");
    r.RegFunction("MoveNext", lua::Method<&IEnumerator::MoveNext>);
    r.RegFunction("Reset", lua::Method<&IEnumerator::Reset>);
    r.EndClass();
}

void Engine_TimeWrap::Register(lua::Registrar& r) {
    r.BeginClass<Time>("Time");
    r.RegVar("deltaTime", lua::Getter<&DeltaTime>, nullptr);
    r.RegVar("unscaledDeltaTime", lua::Getter<&UnscaledDeltaTime>, nullptr);
    r.RegVar("time", lua::Getter<&TimeNow>, nullptr);
    r.RegVar("unscaledTime", lua::Getter<&UnscaledTime>, nullptr);
    r.RegVar("realtimeSinceStartup", lua::Getter<&Realtime>, nullptr);
    r.RegVar("frameCount", lua::Getter<&FrameCount>, nullptr);
    // The one writable value among the time properties; the rest pass a null setter.
    r.RegVar("timeScale", lua::Getter<&TimeScale>, lua::Setter<&SetTimeScale>);
    r.EndClass();
}

void Engine_ApplicationWrap::Register(lua::Registrar& r) {
    r.BeginClass<Application>("Application");
    // Quit() ends with code 0, while Quit(3) passes 3 through.
    r.RegFunction("Quit", lua::Overloads<&Quit, &QuitWith>);
    r.RegVar("persistentDataPath", lua::Getter<&DataPath>, nullptr);
    r.RegVar("platform", lua::Getter<&PlatformName>, nullptr);
    r.EndClass();
}

void Engine_DebugWrap::Register(lua::Registrar& r) {
    // Opened as a static library with only a name and no native type, so it has to be closed with
    // EndStaticLib rather than EndClass.
    r.BeginStaticLib("Debug");
    r.RegFunction("Log", lua::Function<&Log>);
    r.RegFunction("LogWarning", lua::Function<&LogWarning>);
    r.RegFunction("LogError", lua::Function<&LogError>);
    r.EndStaticLib();
}
