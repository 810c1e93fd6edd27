#pragma once
// Typed values at the script boundary: Push<T>, Check<T> and Is<T>.
//   Push  puts a C++ value on the stack.
//   Check reads an argument, converting as a bound member's parameter does, and throws ArgError
//         ("{0} expected, got {1}", "number has no integer representation") when it cannot.
//   Is    is the type test used to choose among the forms of an overloaded member; it is
//         stricter than Check (a number is not a string, a numeric string is not a number).
// Other types plug in by specialising lua::Traits<T> with the same three static functions.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "lua/Error.h"
#include "lua/Handles.h"
#include "lua/Lua.h"
#include "lua/Ref.h"
#include "lua/TypeInfo.h"

namespace lua {

template <class T, class Enable = void>
struct Traits;

template <class T>
void Push(lua_State* L, const T& value) {
    Traits<T>::Push(L, value);
}
template <class T>
T Check(lua_State* L, int idx) {
    return Traits<T>::Check(L, idx);
}
template <class T>
bool Is(lua_State* L, int idx) {
    return Traits<T>::Is(L, idx);
}

// Bytes that reach the script as a string (a byte array reaches it as an array object).
struct ByteBuffer {
    std::string bytes;
};

// A trailing parameter that takes all remaining arguments.
template <class T>
struct Rest {
    std::vector<T> values;
};

// The result of a native member that pushed its own results.
struct Returns {
    int count;
};

// A framework array as scripts see it: an object with 0-based indexing, Length and ToTable.
class ArrayBase {
public:
    virtual ~ArrayBase() = default;
    virtual size_t Length() const = 0;
    virtual void PushAt(lua_State* L, size_t i) const = 0;
    virtual void SetAt(lua_State* L, size_t i, int idx) = 0;
    virtual const char* ElementName() const = 0;
    virtual const uint8_t* Bytes() const { return nullptr; }  // byte arrays only
};

namespace detail {

// Errors -------------------------------------------------------------------------------------
std::string TypeNameAt(lua_State* L, int idx);  // class name for our objects, else the type name
[[noreturn]] void ThrowTypeError(lua_State* L, int idx, const std::string& expected);
[[noreturn]] void ThrowNoInteger(int idx);

// Numbers ------------------------------------------------------------------------------------
[[noreturn]] double ReadNumberSlow(lua_State* L, int idx);
// A number, or a string that reads as one. lua_tonumber converts both; only a zero needs the
// second look, to tell a real zero from "not a number".
inline double ReadNumber(lua_State* L, int idx) {
    const double d = lua_tonumber(L, idx);
    if (d != 0 || lua_isnumber(L, idx)) return d;
    return ReadNumberSlow(L, idx);
}

// Integers of up to 32 bits: truncation toward zero; NaN, infinities and values outside the
// type's range have no integer representation (the conversion would be undefined).
template <class I>
I ReadInteger(lua_State* L, int idx) {
    static_assert(sizeof(I) <= 4);
    const double t = std::trunc(ReadNumber(L, idx));
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
    if (!(t >= lo && t <= hi)) ThrowNoInteger(idx);
    return static_cast<I>(t);
}

// A double narrowed to float; beyond float's range it becomes an infinity rather than undefined.
float NarrowToFloat(double d);

void PushInt64(lua_State* L, int64_t v);
void PushUInt64(lua_State* L, uint64_t v);
int64_t ReadInt64(lua_State* L, int idx);
uint64_t ReadUInt64(lua_State* L, int idx);
bool IsInt64Value(lua_State* L, int idx);  // a number or either 64-bit value

// Strings ------------------------------------------------------------------------------------
std::string ReadString(lua_State* L, int idx);          // string, number or nil ("")
const char* ReadCString(lua_State* L, int idx);         // string, number or nil (nullptr)

// References ---------------------------------------------------------------------------------
FunctionRef ReadFunction(lua_State* L, int idx);
TableRef ReadTable(lua_State* L, int idx);
void PushRef(lua_State* L, const RefHandle& ref);

// Value classes of the start script ----------------------------------------------------------
enum class ValueKind : int { Vector2, Vector3, Vector4, Quaternion, Color, Rect, Count };
void PushValue(lua_State* L, ValueKind kind, const float* components);
void ReadValue(lua_State* L, int idx, ValueKind kind, float* components);
bool IsValue(lua_State* L, int idx, ValueKind kind);

// Arrays -------------------------------------------------------------------------------------
void PushArray(lua_State* L, std::shared_ptr<ArrayBase> array);
ArrayBase* ToArray(lua_State* L, int idx);
// A string or a byte array into `out`; false (out untouched) for any other value.
bool ReadBytes(lua_State* L, int idx, std::vector<uint8_t>& out);

// Objects ------------------------------------------------------------------------------------
struct PushRequest {
    void* ptr;                           // the object as its static class
    const TypeInfo* type;                // the static class
    void* mostDerived;                   // dynamic_cast<void*>(ptr) for polymorphic classes
    const std::type_info* dynamicType;   // typeid(*ptr) for polymorphic classes, else null
    const engine::Object* engine;        // null for plain framework objects
    const void* holder;                  // the std::shared_ptr the box copies its hold from
    std::shared_ptr<void> (*makeHold)(const void* holder);
};
void PushObject(lua_State* L, const PushRequest& request);
std::string ClassName(lua_State* L, const TypeInfo& type);
void* Upcast(const ObjectBox* box, const TypeInfo& target);  // null when not a subclass
[[noreturn]] void ThrowNotPushable(const TypeInfo& type);

template <class T>
std::shared_ptr<void> MakeHold(const void* holder) {
    return *static_cast<const std::shared_ptr<T>*>(holder);
}

template <class T>
void PushShared(lua_State* L, const std::shared_ptr<T>& sp) {
    T* p = sp.get();
    if (!p) return lua_pushnil(L);
    PushRequest r{const_cast<std::remove_cv_t<T>*>(p), &TypeOf<T>(), nullptr, nullptr, nullptr, &sp, &MakeHold<T>};
    if constexpr (std::is_base_of_v<engine::Object, T>) {
        if (p->IsDestroyed()) return lua_pushnil(L);
        r.engine = p;
    }
    if constexpr (std::is_polymorphic_v<T>) {
        r.mostDerived = const_cast<void*>(dynamic_cast<const void*>(p));
        r.dynamicType = &typeid(*p);
    } else {
        r.mostDerived = r.ptr;
    }
    PushObject(L, r);
}

// The object at idx as T: nil, an emptied box and a destroyed engine object read as nullptr.
template <class T>
T* ReadObject(lua_State* L, int idx, std::shared_ptr<void>* hold = nullptr) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    ObjectBox* box = ToObjectBox(L, idx);
    const TypeInfo& target = TypeOf<T>();
    if (!box) ThrowTypeError(L, idx, ClassName(L, target));
    if (IsNullObject(box)) return nullptr;
    void* p = box->type == &target ? box->ptr : Upcast(box, target);
    if (!p) ThrowTypeError(L, idx, ClassName(L, target));
    if (hold) *hold = box->hold;
    return static_cast<T*>(p);
}

template <class T>
bool IsObject(lua_State* L, int idx) {
    if (lua_isnil(L, idx)) return true;
    const ObjectBox* box = ToObjectBox(L, idx);
    return box && (!box->ptr || Upcast(box, TypeOf<T>()) != nullptr);
}

template <class E>
const char* ElementNameOf() {
    if constexpr (std::is_same_v<E, uint8_t>) return "byte";
    else if constexpr (std::is_same_v<E, bool>) return "bool";
    else if constexpr (std::is_integral_v<E>) return sizeof(E) == 8 ? "long" : "int";
    else if constexpr (std::is_same_v<E, float>) return "float";
    else if constexpr (std::is_same_v<E, double>) return "double";
    else if constexpr (std::is_same_v<E, std::string>) return "string";
    else return "object";
}

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

}  // namespace detail

// Numbers --------------------------------------------------------------------------------------

template <class T>
struct Traits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && (sizeof(T) <= 4)>> {
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static T Check(lua_State* L, int idx) { return detail::ReadInteger<T>(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

// 64-bit integers reach scripts as the bridge's int64 / uint64 values (see docs/scripting.md).
template <class T>
struct Traits<T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && (sizeof(T) == 8)>> {
    static void Push(lua_State* L, T v) { detail::PushInt64(L, v); }
    static T Check(lua_State* L, int idx) { return static_cast<T>(detail::ReadInt64(L, idx)); }
    static bool Is(lua_State* L, int idx) { return detail::IsInt64Value(L, idx); }
};

template <class T>
struct Traits<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && (sizeof(T) == 8)>> {
    static void Push(lua_State* L, T v) { detail::PushUInt64(L, v); }
    static T Check(lua_State* L, int idx) { return static_cast<T>(detail::ReadUInt64(L, idx)); }
    static bool Is(lua_State* L, int idx) { return detail::IsInt64Value(L, idx); }
};

template <>
struct Traits<double> {
    static void Push(lua_State* L, double v) { lua_pushnumber(L, v); }
    static double Check(lua_State* L, int idx) { return detail::ReadNumber(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <>
struct Traits<float> {
    static void Push(lua_State* L, float v) { lua_pushnumber(L, static_cast<double>(v)); }
    static float Check(lua_State* L, int idx) { return detail::NarrowToFloat(detail::ReadNumber(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

// Enumerations cross as their underlying number.
template <class T>
struct Traits<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Push(lua_State* L, T v) { Traits<U>::Push(L, static_cast<U>(v)); }
    static T Check(lua_State* L, int idx) { return static_cast<T>(Traits<U>::Check(L, idx)); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
};

template <>
struct Traits<bool> {
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
    static bool Check(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) detail::ThrowTypeError(L, idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
};

// Strings: a number is accepted where a string is expected; nil reads as the empty (or null) text.

inline bool IsStringOrNil(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNIL;
}

template <>
struct Traits<std::string> {
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Check(lua_State* L, int idx) { return detail::ReadString(L, idx); }
    static bool Is(lua_State* L, int idx) { return IsStringOrNil(L, idx); }
};

template <>
struct Traits<std::string_view> {
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

// The pointer stays valid while the argument stays on the stack (for the length of the call).
template <>
struct Traits<const char*> {
    static void Push(lua_State* L, const char* v) { v ? lua_pushstring(L, v) : lua_pushnil(L); }
    static const char* Check(lua_State* L, int idx) { return detail::ReadCString(L, idx); }
    static bool Is(lua_State* L, int idx) { return IsStringOrNil(L, idx); }
};

template <size_t N>
struct Traits<char[N]> {
    static void Push(lua_State* L, const char* v) { lua_pushstring(L, v); }
};

template <>
struct Traits<ByteBuffer> {
    static void Push(lua_State* L, const ByteBuffer& v) { lua_pushlstring(L, v.bytes.data(), v.bytes.size()); }
    static ByteBuffer Check(lua_State* L, int idx) { return ByteBuffer{detail::ReadString(L, idx)}; }
    static bool Is(lua_State* L, int idx) { return IsStringOrNil(L, idx); }
};

// nil <-> std::nullopt; anything else as T.
template <class T>
struct Traits<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& v) { v ? Traits<T>::Push(L, *v) : lua_pushnil(L); }
    static std::optional<T> Check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Traits<T>::Check(L, idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnil(L, idx) || Traits<T>::Is(L, idx); }
};

// Script functions and tables: the value or nil; an empty handle pushes nil.

template <>
struct Traits<FunctionRef> {
    static void Push(lua_State* L, const FunctionRef& v) { detail::PushRef(L, v); }
    static FunctionRef Check(lua_State* L, int idx) { return detail::ReadFunction(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx) || lua_isnil(L, idx); }
};

template <>
struct Traits<TableRef> {
    static void Push(lua_State* L, const TableRef& v) { detail::PushRef(L, v); }
    static TableRef Check(lua_State* L, int idx) { return detail::ReadTable(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_istable(L, idx) || lua_isnil(L, idx); }
};

// Value classes: engine values <-> the start script's Vector2, Vector3, Vector4, Quaternion,
// Color (tables with those metatables); Rect as a plain table {x, y, width, height}.

template <class V, detail::ValueKind K, int N>
struct ValueTraits {
    static void Push(lua_State* L, const V& v) {
        float c[N];
        std::memcpy(c, &v, sizeof c);
        detail::PushValue(L, K, c);
    }
    static V Check(lua_State* L, int idx) {
        float c[N];
        detail::ReadValue(L, idx, K, c);
        V v;
        std::memcpy(&v, c, sizeof c);
        return v;
    }
    static bool Is(lua_State* L, int idx) { return detail::IsValue(L, idx, K); }
    static_assert(sizeof(V) == N * sizeof(float) && std::is_trivially_copyable_v<V>);
};

template <>
struct Traits<engine::Vector2> : ValueTraits<engine::Vector2, detail::ValueKind::Vector2, 2> {};
template <>
struct Traits<engine::Vector3> : ValueTraits<engine::Vector3, detail::ValueKind::Vector3, 3> {};
template <>
struct Traits<engine::Vector4> : ValueTraits<engine::Vector4, detail::ValueKind::Vector4, 4> {};
template <>
struct Traits<engine::Quaternion> : ValueTraits<engine::Quaternion, detail::ValueKind::Quaternion, 4> {};
template <>
struct Traits<engine::Color> : ValueTraits<engine::Color, detail::ValueKind::Color, 4> {};
template <>
struct Traits<engine::Rect> : ValueTraits<engine::Rect, detail::ValueKind::Rect, 4> {};

// Objects --------------------------------------------------------------------------------------

// Classes whose shared pointers cross the boundary by a Traits specialisation of their own (a
// host's callback types, nullable byte arrays) opt out of the object conversion below.
template <class T>
struct HasOwnSharedTraits : std::false_type {};

// Framework and engine objects: one script object per live object per state; destroyed engine
// objects push as nil and read as null.
template <class T>
struct Traits<std::shared_ptr<T>, std::enable_if_t<std::is_class_v<T> && !HasOwnSharedTraits<T>::value>> {
    static void Push(lua_State* L, const std::shared_ptr<T>& v) { detail::PushShared(L, v); }
    static std::shared_ptr<T> Check(lua_State* L, int idx) {
        std::shared_ptr<void> hold;
        T* p = detail::ReadObject<T>(L, idx, &hold);
        return p ? std::shared_ptr<T>(hold, p) : nullptr;
    }
    static bool Is(lua_State* L, int idx) { return detail::IsObject<T>(L, idx); }
};

// A raw pointer reads the object for the length of the call. Pushing one needs the object to be
// owned by a shared pointer (found through enable_shared_from_this).
template <class T>
struct Traits<T*, std::enable_if_t<std::is_class_v<T>>> {
    static void Push(lua_State* L, T* p) {
        if (!p) return lua_pushnil(L);
        if constexpr (requires { p->weak_from_this(); }) {
            auto owner = p->weak_from_this().lock();
            if (!owner) detail::ThrowNotPushable(TypeOf<T>());
            detail::PushShared(L, std::shared_ptr<T>(owner, p));
        } else {
            static_assert(sizeof(T) == 0, "push a std::shared_ptr, or derive from enable_shared_from_this");
        }
    }
    static T* Check(lua_State* L, int idx) { return detail::ReadObject<T>(L, idx); }
    static bool Is(lua_State* L, int idx) { return detail::IsObject<T>(L, idx); }
};

// Arrays ---------------------------------------------------------------------------------------

template <class E>
class ArrayOf final : public ArrayBase {
public:
    explicit ArrayOf(std::vector<E> items) : m_items(std::move(items)) {}
    size_t Length() const override { return m_items.size(); }
    void PushAt(lua_State* L, size_t i) const override { Traits<E>::Push(L, static_cast<E>(m_items[i])); }
    void SetAt(lua_State* L, size_t i, int idx) override { m_items[i] = Traits<E>::Check(L, idx); }
    const char* ElementName() const override { return detail::ElementNameOf<E>(); }
    const uint8_t* Bytes() const override {
        if constexpr (std::is_same_v<E, uint8_t>) return m_items.data();
        else return nullptr;
    }
    const std::vector<E>& Items() const { return m_items; }

private:
    std::vector<E> m_items;
};

namespace detail {

template <class E>
void ReadArrayTable(lua_State* L, int idx, std::vector<E>& out) {
    const int n = static_cast<int>(lua_objlen(L, idx));
    out.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        try {
            out.push_back(Traits<E>::Check(L, -1));
        } catch (const ArgError& e) {
            lua_pop(L, 1);
            throw ArgError(idx, "bad element #" + std::to_string(i) + " (" + e.what() + ")");
        }
        lua_pop(L, 1);
    }
}

}  // namespace detail

// A vector reaches scripts as an array object (a copy); it is read from an array object of the
// same element type or from a script table (1..n). nil reads as an empty vector.
template <class E>
struct Traits<std::vector<E>> {
    static void Push(lua_State* L, const std::vector<E>& v) { detail::PushArray(L, std::make_shared<ArrayOf<E>>(v)); }
    static std::vector<E> Check(lua_State* L, int idx) {
        std::vector<E> out;
        if (lua_isnoneornil(L, idx)) return out;
        if constexpr (std::is_same_v<E, uint8_t>) {
            if (detail::ReadBytes(L, idx, out)) return out;
        }
        if (ArrayBase* a = detail::ToArray(L, idx)) {
            if (auto* typed = dynamic_cast<ArrayOf<E>*>(a)) return typed->Items();
        } else if (lua_istable(L, idx)) {
            detail::ReadArrayTable(L, idx < 0 ? lua_gettop(L) + 1 + idx : idx, out);
            return out;
        }
        detail::ThrowTypeError(L, idx, std::string(detail::ElementNameOf<E>()) + "[]");
    }
    static bool Is(lua_State* L, int idx) {
        if (lua_isnil(L, idx) || lua_istable(L, idx)) return true;
        if constexpr (std::is_same_v<E, uint8_t>) {
            if (lua_type(L, idx) == LUA_TSTRING) return true;
        }
        ArrayBase* a = detail::ToArray(L, idx);
        return a && dynamic_cast<ArrayOf<E>*>(a) != nullptr;
    }
};

// FunctionRef and TableRef members that need the traits ---------------------------------------

template <class T>
void FunctionRef::Push(const T& value) {
    lua_State* L = Live();
    if (!lua_checkstack(L, 2)) throw Error("stack overflow while pushing call arguments");
    Traits<T>::Push(L, value);
}

namespace detail {
int ResultIndex(const RefCell& cell, lua_State* L, int i);
}

template <class T>
T FunctionRef::Result(int i) const {
    lua_State* L = Live();
    const int idx = detail::ResultIndex(*m_cell, L, i);
    try {
        return Traits<T>::Check(L, idx);
    } catch (const ArgError& e) {
        throw Error("bad result #" + std::to_string(i) + " (" + e.what() + ")");
    }
}

namespace detail {
// Ends the call it guards unless the call already ended (PCall ends it on a script error).
struct CallScope {
    FunctionRef& ref;
    RefCell& cell;
    size_t depth;
    ~CallScope() {
        if (cell.frames.size() == depth) ref.EndPCall();
    }
};
}  // namespace detail

template <class R, class... A>
R FunctionRef::Call(const A&... args) {
    BeginPCall();
    detail::CallScope scope{*this, *m_cell, m_cell->frames.size()};
    (Push(args), ...);
    PCall();
    if constexpr (!std::is_void_v<R>) return Result<R>(1);
}

template <class R, class... A>
R FunctionRef::CallOr(R none, const A&... args) {
    BeginPCall();
    detail::CallScope scope{*this, *m_cell, m_cell->frames.size()};
    (Push(args), ...);
    PCall();
    return ResultCount() >= 1 ? Result<R>(1) : none;
}

template <class V>
V TableRef::ReadTop(lua_State* L, int top) const {
    struct Restore {
        lua_State* L;
        int top;
        ~Restore() { lua_settop(L, top); }
    } restore{L, top};
    try {
        return Traits<V>::Check(L, -1);
    } catch (const ArgError& e) {
        throw Error(std::string("bad field (") + e.what() + ")");
    }
}

template <class V>
V TableRef::Get(const std::string& key) const {
    lua_State* L = Live();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Id());
    lua_pushlstring(L, key.data(), key.size());
    lua_rawget(L, -2);
    return ReadTop<V>(L, top);
}

template <class V>
V TableRef::Get(int index) const {
    lua_State* L = Live();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Id());
    lua_rawgeti(L, -1, index);
    return ReadTop<V>(L, top);
}

template <class V>
void TableRef::Set(const std::string& key, const V& value) {
    lua_State* L = Live();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Id());
    lua_pushlstring(L, key.data(), key.size());
    try {
        Traits<V>::Push(L, value);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_rawset(L, -3);
    lua_settop(L, top);
}

template <class V>
void TableRef::Set(int index, const V& value) {
    lua_State* L = Live();
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, Id());
    try {
        Traits<V>::Push(L, value);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_rawseti(L, -2, index);
    lua_settop(L, top);
}

}  // namespace lua
