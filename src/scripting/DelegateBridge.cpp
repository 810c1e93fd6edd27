/*
 * Gives scripts the operators +, - and == on callback objects. Each operand is read back from the
 * Lua stack as the common base type, and the work that depends on the concrete type goes to the
 * operations DelegateFactory holds for it. Results are pushed as new values on the stack.
 */
#include "DelegateBridge.h"

#include "lua/Bind.h"
#include "lua/Handles.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

namespace Orv {

using Callback = DelegateFactory::Callback;

void PushCallback(lua_State* L, const std::shared_ptr<engine::DelegateBase>& cb) {
    if (!cb) return lua_pushnil(L);
    // Pushed as the base type whatever the concrete one, so the operators registered for
    // "Delegate" apply to every callback.
    lua::detail::PushShared<engine::DelegateBase>(L, cb);
}

std::shared_ptr<engine::DelegateBase> ReadCallback(lua_State* L, int idx, const char* expected) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    lua::detail::ObjectBox* box = lua::detail::ToObjectBox(L, idx);
    if (!box) lua::detail::ThrowTypeError(L, idx, expected);
    if (lua::detail::IsNullObject(box)) return nullptr;
    void* p = lua::detail::Upcast(box, lua::TypeOf<engine::DelegateBase>());
    if (!p) lua::detail::ThrowTypeError(L, idx, expected);
    // Shares ownership with the handle's hold but points at the base object, so the callback stays
    // alive even if Lua collects the handle.
    return std::shared_ptr<engine::DelegateBase>(box->hold, static_cast<engine::DelegateBase*>(p));
}

// Never raises a type error, which suits the type tests that call it. *out stays null on each path
// except a live callback.
bool IsCallbackOrNil(lua_State* L, int idx, const engine::DelegateBase** out) {
    *out = nullptr;
    if (lua_isnil(L, idx)) return true;
    const lua::detail::ObjectBox* box = lua::detail::ToObjectBox(L, idx);
    if (!box) return false;
    if (lua::detail::IsNullObject(box)) return true;  // a handle whose object is gone reads like nil
    void* p = lua::detail::Upcast(box, lua::TypeOf<engine::DelegateBase>());
    if (!p) return false;
    *out = static_cast<const engine::DelegateBase*>(p);
    return true;
}

namespace {

const DelegateFactory::TypeOps& Ops(const Callback& cb) { return DelegateFactory::OpsOf(cb); }

// a + b: nil + b is b; f + cb appends a callback of cb's type made from f; cb + nil is cb;
// cb + f appends f as cb's type; cb + cb2 needs cb2 of cb's type.
int AddBody(lua_State* L) {
    if (lua_isnil(L, 1)) {
        lua_settop(L, 2);
        return 1;
    }
    if (lua_isfunction(L, 1)) {
        Callback b = ReadCallback(L, 2, "Delegate");
        // A function alone does not say which callback type to make, so the right side must be a
        // live callback.
        if (!b) lua::detail::ThrowTypeError(L, 2, "Delegate");
        const auto& ops = Ops(b);
        Callback made = ops.create(L, lua::Traits<lua::FunctionRef>::Check(L, 1), lua::TableRef(), false);
        PushCallback(L, ops.combine(b, made));
        return 1;
    }
    Callback a = ReadCallback(L, 1, "Delegate");
    if (!a) lua::detail::ThrowTypeError(L, 1, "Delegate");
    const auto& ops = Ops(a);
    if (lua_isnoneornil(L, 2)) {
        PushCallback(L, a);
        return 1;
    }
    Callback b;
    if (lua_isfunction(L, 2)) {
        // Created without a table, the same form that a - f looks for when it removes a function.
        b = ops.create(L, lua::Traits<lua::FunctionRef>::Check(L, 2), lua::TableRef(), false);
    } else {
        b = ReadCallback(L, 2, a->TypeName());
        // The combine operation belongs to a's type, so b must match it exactly. A null b skips
        // the test.
        if (b && typeid(*b) != typeid(*a)) lua::detail::ThrowTypeError(L, 2, a->TypeName());
    }
    PushCallback(L, ops.combine(a, b));
    return 1;
}

// a - f takes out the first entry made from f without a table; a - cb removes cb's entry or run.
int SubBody(lua_State* L) {
    Callback a = ReadCallback(L, 1, "Delegate");
    if (!a) lua::detail::ThrowTypeError(L, 1, "Delegate");
    if (lua_isfunction(L, 2)) {
        PushCallback(L, DelegateFactory::RemoveFunction(a, lua::Traits<lua::FunctionRef>::Check(L, 2)));
        return 1;
    }
    PushCallback(L, DelegateFactory::RemoveDelegate(a, ReadCallback(L, 2, a->TypeName())));
    return 1;
}

int EqBody(lua_State* L) {
    Callback a = ReadCallback(L, 1, "Delegate");
    Callback b = ReadCallback(L, 2, "Delegate");
    bool equal = false;
    // If either side is null they are equal only when both are. Lua calls __eq only for two
    // objects, so null here means a handle whose object is gone, not a literal nil.
    if (!a || !b) equal = a == b;
    else if (typeid(*a) == typeid(*b)) equal = Ops(a).equals(a, b);
    lua_pushboolean(L, equal);
    return 1;
}

std::string TypeNameOf(engine::DelegateBase& d) { return d.TypeName(); }

}  // namespace

}  // namespace Orv

void Bridge_DelegateWrap::Register(lua::Registrar& r) {
    r.BeginClass<engine::DelegateBase>("Delegate");
    // Lua uses __add when either operand has it, which is why AddBody must accept nil or a
    // function on the left.
    r.RegFunction("__add", lua::Raw<&Orv::AddBody>);
    r.RegFunction("__sub", lua::Raw<&Orv::SubBody>);
    r.RegFunction("__eq", lua::Raw<&Orv::EqBody>);
    r.RegVar("TypeName", lua::Getter<&Orv::TypeNameOf>, nullptr);
    r.EndClass();
}
