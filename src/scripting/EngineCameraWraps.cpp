// The camera as scripts see it (module "Engine"): what it sees, where it draws, the main
// camera and conversions between world, viewport and screen points.
#include "engine/Camera.h"
#include "engine/assets/RenderTexture.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using namespace engine;

namespace {
// Takes no camera argument, since the main camera belongs to the class and not to one instance.
std::shared_ptr<Camera> MainCamera() { return Camera::main(); }
Rect ViewRect(Camera& c) { return c.rect(); }
// The rectangle is replaced as a whole. Changing a field of a rectangle read earlier has no effect
// on the camera until it is assigned back.
void SetViewRect(Camera& c, Rect r) { c.SetRect(r); }
Rect PixelRect(Camera& c) { return c.pixelRect(); }
int PixelWidth(Camera& c) { return c.pixelWidth(); }
int PixelHeight(Camera& c) { return c.pixelHeight(); }
float Aspect(Camera& c) { return c.aspect(); }
// In this and the other five conversions the point comes in by value and the converted point is
// the result, so the input is left as it was. The camera is the first parameter because these are
// registered as instance methods.
Vector3 WorldToScreen(Camera& c, Vector3 p) { return c.WorldToScreenPoint(p); }
Vector3 ScreenToWorld(Camera& c, Vector3 p) { return c.ScreenToWorldPoint(p); }
Vector3 WorldToViewport(Camera& c, Vector3 p) { return c.WorldToViewportPoint(p); }
Vector3 ViewportToWorld(Camera& c, Vector3 p) { return c.ViewportToWorldPoint(p); }
Vector3 ScreenToViewport(Camera& c, Vector3 p) { return c.ScreenToViewportPoint(p); }
Vector3 ViewportToScreen(Camera& c, Vector3 p) { return c.ViewportToScreenPoint(p); }
std::shared_ptr<RenderTexture> TargetTexture(Camera& c) { return c.targetTexture(); }
// Moves the pointer on to the camera without a null check of its own, so what a null texture means
// is decided by Camera::SetTargetTexture.
void SetTargetTexture(Camera& c, std::shared_ptr<RenderTexture> t) { c.SetTargetTexture(std::move(t)); }
}  // namespace

void Engine_CameraWrap::Register(lua::Registrar& r) {
    r.BeginClass<Camera, Behaviour>("Camera");
    // Without a setter, a script can read the main camera but not choose another one by assigning
    // here.
    r.RegVar("main", lua::Getter<&MainCamera>, nullptr);
    // From here to depth, getter and setter name the same class member, so an assigned value is
    // stored with no range check in this binding.
    r.RegVar("orthographic", lua::Getter<&Camera::orthographic>, lua::Setter<&Camera::orthographic>);
    r.RegVar("orthographicSize", lua::Getter<&Camera::orthographicSize>, lua::Setter<&Camera::orthographicSize>);
    r.RegVar("fieldOfView", lua::Getter<&Camera::fieldOfView>, lua::Setter<&Camera::fieldOfView>);
    r.RegVar("nearClipPlane", lua::Getter<&Camera::nearClipPlane>, lua::Setter<&Camera::nearClipPlane>);
    r.RegVar("farClipPlane", lua::Getter<&Camera::farClipPlane>, lua::Setter<&Camera::farClipPlane>);
    r.RegVar("depth", lua::Getter<&Camera::depth>, lua::Setter<&Camera::depth>);
    // Only this rectangle is writable. The pixel rectangle, pixel sizes and aspect below are
    // read-only, so a script changes the view through rect or targetTexture.
    r.RegVar("rect", lua::Getter<&ViewRect>, lua::Setter<&SetViewRect>);
    r.RegVar("targetTexture", lua::Getter<&TargetTexture>, lua::Setter<&SetTargetTexture>);
    r.RegVar("pixelRect", lua::Getter<&PixelRect>, nullptr);
    r.RegVar("pixelWidth", lua::Getter<&PixelWidth>, nullptr);
    r.RegVar("pixelHeight", lua::Getter<&PixelHeight>, nullptr);
    r.RegVar("aspect", lua::Getter<&Aspect>, nullptr);
    // The script names are longer than the C++ ones: the wrappers drop the Point ending, so search
    // for both when renaming.
    r.RegFunction("WorldToScreenPoint", lua::Method<&WorldToScreen>);
    r.RegFunction("ScreenToWorldPoint", lua::Method<&ScreenToWorld>);
    r.RegFunction("WorldToViewportPoint", lua::Method<&WorldToViewport>);
    r.RegFunction("ViewportToWorldPoint", lua::Method<&ViewportToWorld>);
    r.RegFunction("ScreenToViewportPoint", lua::Method<&ScreenToViewport>);
    r.RegFunction("ViewportToScreenPoint", lua::Method<&ViewportToScreen>);
    r.EndClass();
}
