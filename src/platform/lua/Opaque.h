#pragma once
// Opaque values: how an object of a class that has no script class reaches scripts. The script
// gets a userdata that holds the object alive and offers nothing else: no members, `tostring`
// names the type, and the same live object always gives the same value, so `==` compares
// identity. Reading it back yields the object, typed; a value of another type fails with the
// usual "{0} expected, got {1}".
//
//   lua::Opaque<Orv::TimeEvent> Beat() { return {m_beat}; }     // a bound member's result
//   void Take(lua::Opaque<Orv::TimeEvent> beat);                 // ... or parameter
//
// A null pointer pushes nil and nil reads as null. The text names the C++ type with "." for
// "::" ("Orv.TimeEvent"); specialise lua::OpaqueName<T> for another one.
#include <memory>
#include <string>

#include "lua/Lua.h"
#include "lua/Stack.h"
#include "lua/TypeInfo.h"

namespace lua {

template <class T>
struct Opaque {
    std::shared_ptr<T> ptr;
};

template <class T>
struct OpaqueName {
    static std::string Get();
};

namespace detail {

std::string OpaqueDefaultName(const std::type_info& type);

// Pushes the opaque value of type `type` for the object at hold.get() (nil for null). `name`
// is read once, when the type's first value is made in a state.
void PushOpaque(lua_State* L, std::shared_ptr<void> hold, const TypeInfo& type, std::string (*name)());
// The object held by an opaque value of exactly `type` at idx, or null for any other value.
const std::shared_ptr<void>* ToOpaque(lua_State* L, int idx, const TypeInfo& type);
// The type name an opaque value shows (for error texts), or null when idx holds none.
const char* OpaqueTypeName(lua_State* L, int idx);

template <class T>
std::string NameOf() {
    return OpaqueName<T>::Get();
}

}  // namespace detail

template <class T>
std::string OpaqueName<T>::Get() {
    return detail::OpaqueDefaultName(typeid(T));
}

template <class T>
void PushOpaque(lua_State* L, const std::shared_ptr<T>& object) {
    detail::PushOpaque(L, std::const_pointer_cast<std::remove_cv_t<T>>(object), TypeOf<T>(), &detail::NameOf<T>);
}

template <class T>
std::shared_ptr<T> ToOpaque(lua_State* L, int idx) {
    const std::shared_ptr<void>* hold = detail::ToOpaque(L, idx, TypeOf<T>());
    return hold ? std::static_pointer_cast<T>(*hold) : nullptr;
}

template <class T>
struct Traits<Opaque<T>> {
    static void Push(lua_State* L, const Opaque<T>& v) { PushOpaque(L, v.ptr); }
    static Opaque<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return {};
        const std::shared_ptr<void>* hold = detail::ToOpaque(L, idx, TypeOf<T>());
        if (!hold) detail::ThrowTypeError(L, idx, OpaqueName<T>::Get());
        return {std::static_pointer_cast<T>(*hold)};
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || detail::ToOpaque(L, idx, TypeOf<T>()) != nullptr; }
};

}  // namespace lua
