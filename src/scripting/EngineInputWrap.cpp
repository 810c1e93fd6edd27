// The device input as scripts read and inject it (module "Engine.EventSystems", beside the UI
// input dispatcher): touches, the mouse driven by the first touch, keys down this frame and the
// gyroscope. What a script injects takes effect at the start of the next frame, as a device's
// input does.
#include <string>

#include "engine/Input.h"
#include "lua/Bind.h"
#include "lua/Stack.h"
#include "scripting/Wraps.h"

using engine::Input;
using engine::Vector2;
using engine::Vector3;

namespace {

int TouchCount() { return Input::touchCount(); }
Vector3 MousePosition() { return Input::mousePosition(); }
bool AnyKeyDown() { return Input::anyKeyDown(); }
bool GyroEnabled() { return Input::gyro().enabled; }
// Writes through the reference that gyro() returns, so the shared input state changes and not a
// copy.
void SetGyroEnabled(bool on) { Input::gyro().enabled = on; }
Vector3 Gravity() { return Input::gyro().gravity; }

// Key codes are the engine's numbers (Escape 27, the back key); anything else is an error.
engine::KeyCode Key(int code) {
    // Only negative codes are refused. For example -1 throws, while 27 and also a number without a
    // named key are cast and passed on.
    if (code < 0) throw lua::Error("key code must not be negative, got " + std::to_string(code));
    return static_cast<engine::KeyCode>(code);
}
bool GetKeyDown(int code) { return Input::GetKeyDown(Key(code)); }
// Injection and GetKeyDown convert through the same Key function, so a code one of them refuses is
// refused by the other too.
void KeyDown(int code) { Input::KeyDown(Key(code)); }

// Button numbers go on unchecked, unlike key codes; the answer for an unknown button is up to
// Input.
bool GetMouseButton(int b) { return Input::GetMouseButton(b); }
bool GetMouseButtonDown(int b) { return Input::GetMouseButtonDown(b); }
bool GetMouseButtonUp(int b) { return Input::GetMouseButtonUp(b); }

// The finger number and the position go on as given. TouchCancel below is the only one of the four
// touch calls without a position.
void TouchDown(int32_t finger, Vector2 p) { Input::TouchDown(finger, p); }
void TouchMove(int32_t finger, Vector2 p) { Input::TouchMove(finger, p); }
void TouchUp(int32_t finger, Vector2 p) { Input::TouchUp(finger, p); }
void TouchCancel(int32_t finger) { Input::TouchCancel(finger); }
void SetGravity(Vector3 g) { Input::SetGravity(g); }

// Input.GetTouch(index) -> {fingerId, position, deltaPosition, phase}, index from 0; nil out of
// range.
int GetTouch(lua_State* L) {
    // The index is argument 1 because the function is registered as static: scripts call it with a
    // dot, and no object comes first.
    const int index = lua::Check<int>(L, 1);
    // The range is tested before Input::GetTouch is called. With two touches, 0 and 1 are valid,
    // while -1 and 2 return nil.
    if (index < 0 || index >= Input::touchCount()) {
        lua_pushnil(L);
        return 1;
    }
    // One local record supplies all four fields, so they describe the same touch at the same
    // moment.
    const engine::Touch t = Input::GetTouch(index);
    // Reserves room for the four named fields and no array part, which spares the table from
    // growing while it is filled.
    lua_createtable(L, 0, 4);
    lua::Push(L, t.fingerId);
    // The value is on top and the table just below it, hence -2. lua_setfield pops the value, so
    // the table is on top again for the next field; each Push must therefore add exactly one
    // value.
    lua_setfield(L, -2, "fingerId");
    lua::Push(L, t.position);
    lua_setfield(L, -2, "position");
    lua::Push(L, t.deltaPosition);
    lua_setfield(L, -2, "deltaPosition");
    // Handed over as a plain number, to be compared with the Touch constants registered below.
    lua::Push(L, static_cast<int>(t.phase));
    lua_setfield(L, -2, "phase");
    return 1;
}

}  // namespace

void Engine_EventSystems_InputWrap::Register(lua::Registrar& r) {
    r.BeginClass<Input>("Input");
    r.RegVar("touchCount", lua::Getter<&TouchCount>, nullptr);
    // A raw stack function has no typed parameters that could show whether it takes an object, so
    // its kind is stated by hand.
    r.RegFunction("GetTouch", lua::Raw<&GetTouch>, lua::MemberKind::Static);
    r.RegVar("mousePosition", lua::Getter<&MousePosition>, nullptr);
    r.RegFunction("GetMouseButton", lua::Function<&GetMouseButton>);
    r.RegFunction("GetMouseButtonDown", lua::Function<&GetMouseButtonDown>);
    r.RegFunction("GetMouseButtonUp", lua::Function<&GetMouseButtonUp>);
    r.RegFunction("GetKeyDown", lua::Function<&GetKeyDown>);
    r.RegVar("anyKeyDown", lua::Getter<&AnyKeyDown>, nullptr);
    // The gyroscope is switched by assignment, but gravity below is read-only and is injected
    // through the SetGravity function.
    r.RegVar("gyroEnabled", lua::Getter<&GyroEnabled>, lua::Setter<&SetGyroEnabled>);
    r.RegVar("gravity", lua::Getter<&Gravity>, nullptr);
    r.RegFunction("TouchDown", lua::Function<&TouchDown>);
    r.RegFunction("TouchMove", lua::Function<&TouchMove>);
    r.RegFunction("TouchUp", lua::Function<&TouchUp>);
    r.RegFunction("TouchCancel", lua::Function<&TouchCancel>);
    r.RegFunction("KeyDown", lua::Function<&KeyDown>);
    r.RegFunction("SetGravity", lua::Function<&SetGravity>);
    // Key and phase constants are taken from the engine's enums, so they follow a change of the
    // enum values without an edit here.
    r.RegConstant("KeyEscape", static_cast<double>(engine::KeyCode::Escape));
    r.RegConstant("KeyReturn", static_cast<double>(engine::KeyCode::Return));
    r.RegConstant("KeyBackspace", static_cast<double>(engine::KeyCode::Backspace));
    r.RegConstant("KeySpace", static_cast<double>(engine::KeyCode::Space));
    r.RegConstant("KeyMenu", static_cast<double>(engine::KeyCode::Menu));
    r.RegConstant("TouchBegan", static_cast<double>(engine::TouchPhase::Began));
    r.RegConstant("TouchMoved", static_cast<double>(engine::TouchPhase::Moved));
    r.RegConstant("TouchStationary", static_cast<double>(engine::TouchPhase::Stationary));
    r.RegConstant("TouchEnded", static_cast<double>(engine::TouchPhase::Ended));
    r.RegConstant("TouchCanceled", static_cast<double>(engine::TouchPhase::Canceled));
    r.EndClass();
}
