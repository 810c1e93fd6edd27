// The UI root as scripts see it (global table).
#include <cstdint>
#include <new>

#include "engine/Camera.h"
#include "engine/ui/EventSystem.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/UIRoot2d.h"

using Orv::UIRoot2d;

namespace {

// ---- opaque engine objects -------------------------------------------------------------------
// The camera and the event system have no script class: they cross as opaque values, one
// userdata per object and state (found again through a weak table keyed by instance id), so a
// value read twice is the same value and == compares identity. They have no members; a
// destroyed object reads as nil, as engine objects do.

constexpr uint64_t kOpaqueMagic = 0x4f7276556952744full;
constexpr const char* kOpaqueMeta = "UIRoot2d.Opaque";
constexpr const char* kOpaqueCache = "UIRoot2d.OpaqueCache";

struct OpaqueBox {
    uint64_t magic;
    std::shared_ptr<engine::Object> hold;
};

OpaqueBox* ToOpaque(lua_State* L, int idx) {
    auto* box = static_cast<OpaqueBox*>(lua_touserdata(L, idx));
    if (!box || lua_objlen(L, idx) != sizeof(OpaqueBox) || box->magic != kOpaqueMagic) return nullptr;
    return box;
}

int OpaqueGc(lua_State* L) {
    if (OpaqueBox* box = ToOpaque(L, 1)) {
        box->magic = 0;
        box->~OpaqueBox();
    }
    return 0;
}

int OpaqueToString(lua_State* L) {
    OpaqueBox* box = ToOpaque(L, 1);
    const std::string text = box && engine::IsAlive(box->hold) ? box->hold->ToString() : "null";
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

void PushOpaque(lua_State* L, const std::shared_ptr<engine::Object>& obj) {
    if (!engine::IsAlive(obj)) return lua_pushnil(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kOpaqueCache);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kOpaqueCache);
    }
    lua_pushnumber(L, static_cast<lua_Number>(obj->GetInstanceID()));
    lua_rawget(L, -2);
    if (ToOpaque(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* mem = lua_newuserdata(L, sizeof(OpaqueBox));
    new (mem) OpaqueBox{kOpaqueMagic, obj};
    if (luaL_newmetatable(L, kOpaqueMeta)) {
        lua_pushcfunction(L, &OpaqueGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &OpaqueToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");  // scripts cannot reach or replace the hooks
    }
    lua_setmetatable(L, -2);
    lua_pushnumber(L, static_cast<lua_Number>(obj->GetInstanceID()));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

template <class T>
struct Opaque {
    std::shared_ptr<T> object;
};

template <class T>
const char* OpaqueName();
template <>
const char* OpaqueName<engine::Camera>() {
    return "Engine.Camera";
}
template <>
const char* OpaqueName<engine::EventSystem>() {
    return "Engine.EventSystem";
}

}  // namespace

namespace lua {
// nil, or an opaque value holding a T.
template <class T>
struct Traits<Opaque<T>> {
    static void Push(lua_State* L, const Opaque<T>& v) { PushOpaque(L, v.object); }
    static Opaque<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        OpaqueBox* box = ToOpaque(L, idx);
        auto object = box ? std::dynamic_pointer_cast<T>(box->hold) : nullptr;
        if (!object) detail::ThrowTypeError(L, idx, OpaqueName<T>());
        return {engine::IsAlive(object) ? object : nullptr};
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnil(L, idx)) return true;
        OpaqueBox* box = ToOpaque(L, idx);
        return box && std::dynamic_pointer_cast<T>(box->hold) != nullptr;
    }
};
}  // namespace lua

namespace {

Opaque<engine::Camera> UiCamera(UIRoot2d& r) { return {r.uiCamera}; }
void SetUiCamera(UIRoot2d& r, Opaque<engine::Camera> v) { r.uiCamera = std::move(v.object); }
Opaque<engine::EventSystem> EventSystemOf(UIRoot2d& r) { return {r.eventSystem}; }
void SetEventSystem(UIRoot2d& r, Opaque<engine::EventSystem> v) { r.eventSystem = std::move(v.object); }

}  // namespace

void UIRoot2dWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIRoot2d, engine::Behaviour>("UIRoot2d");
    r.RegFunction("GetInstance", lua::Function<&UIRoot2d::GetInstance>);
    r.RegFunction("SetBlack", lua::Method<&UIRoot2d::SetBlack>);
    r.RegFunction("EnableCameraBlackEdge", lua::Method<&UIRoot2d::EnableCameraBlackEdge>);
    r.RegFunction("SetFieldOfView", lua::Method<&UIRoot2d::SetFieldOfView>);
    r.RegFunction("DisplayBlackImage", lua::Method<&UIRoot2d::DisplayBlackImage>);
    r.RegFunction("WaitForSecondCallBack", lua::Method<&UIRoot2d::WaitForSecondCallBack>);
    r.RegFunction("WaitForEndFrameCallBack", lua::Method<&UIRoot2d::WaitForEndFrameCallBack>);
    r.RegFunction("WaitForFixedUpdateCallBack", lua::Method<&UIRoot2d::WaitForFixedUpdateCallBack>);
    r.RegFunction("SetDebugMode", lua::Method<&UIRoot2d::SetDebugMode>);
    r.RegFunction("CaptureScreen", lua::Method<&UIRoot2d::CaptureScreen>);
    r.RegVar("rootLayer", lua::Getter<&UIRoot2d::rootLayer>, lua::Setter<&UIRoot2d::rootLayer>);
    r.RegVar("lowPriorityLayer", lua::Getter<&UIRoot2d::lowPriorityLayer>, lua::Setter<&UIRoot2d::lowPriorityLayer>);
    r.RegVar("midPriorityLayer", lua::Getter<&UIRoot2d::midPriorityLayer>, lua::Setter<&UIRoot2d::midPriorityLayer>);
    r.RegVar("highPriorityLayer", lua::Getter<&UIRoot2d::highPriorityLayer>, lua::Setter<&UIRoot2d::highPriorityLayer>);
    r.RegVar("highestPriorityLayer", lua::Getter<&UIRoot2d::highestPriorityLayer>,
             lua::Setter<&UIRoot2d::highestPriorityLayer>);
    r.RegVar("uiCamera", lua::Getter<&UiCamera>, lua::Setter<&SetUiCamera>);
    r.RegVar("eventSystem", lua::Getter<&EventSystemOf>, lua::Setter<&SetEventSystem>);
    r.RegVar("black", lua::Getter<&UIRoot2d::black>, lua::Setter<&UIRoot2d::black>);
    r.RegVar("debugConsole", lua::Getter<&UIRoot2d::debugConsole>, lua::Setter<&UIRoot2d::debugConsole>);
    r.EndClass();
}
