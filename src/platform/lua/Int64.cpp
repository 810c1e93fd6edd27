// The 64-bit integer values "int64" and "uint64": userdata with arithmetic (wrapping, division
// truncating toward zero), comparison across both kinds and with decimal text, and the global
// tables int64 and uint64 (new, tonumber, tostring, equals, compare, min, max).
#include <charconv>
#include <climits>
#include <cstring>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua::detail {

namespace {

// Stores 64-bit integers in userdata as raw bits plus a kind, and gives those bits signed or
// unsigned meaning only where the two differ. For arithmetic, OperationKind picks the kind,
// ReadBits brings both operands to it, and PushBits boxes the result. Comparison instead lets each
// operand keep its own kind, so int64 and uint64 can be ordered against each other. InstallInt64
// has to store the metatable references in the state's data before PushBits can use them. Bodies
// report failure by throwing, so they are registered through Guarded.
Int64Box* ToAny64(lua_State* L, int idx) {
    if (Int64Box* b = ToBox<Int64Box>(L, idx, BoxKind::Int64)) return b;
    return ToBox<Int64Box>(L, idx, BoxKind::UInt64);
}

void PushBits(lua_State* L, BoxKind kind, uint64_t bits) {
    void* mem = lua_newuserdata(L, sizeof(Int64Box));
    // Constructed in memory Lua owns; the box holds no resources, so the metatables need no
    // collection hook.
    new (mem) Int64Box{{kBoxMagic, kind}, bits};
    StateData& d = *Data(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, kind == BoxKind::Int64 ? d.int64Meta : d.uint64Meta);
    lua_setmetatable(L, -2);
}

// A number as a 64-bit value: truncation toward zero; NaN, infinities and out-of-range values
// have no integer representation. 2^63 and 2^64 are exact doubles, the maxima are not.
uint64_t NumberBits(double d, BoxKind kind, int idx) {
    const double t = std::trunc(d);
    if (kind == BoxKind::Int64) {
        // Written as a negated range test because NaN fails both comparisons and must land in the
        // error branch.
        if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) ThrowNoInteger(idx);
        // The step through int64_t matters: converting a negative double straight to an unsigned
        // type is undefined. Here -1.0 becomes 64 set bits.
        return static_cast<uint64_t>(static_cast<int64_t>(t));
    }
    if (!(t >= 0.0 && t < 18446744073709551616.0)) ThrowNoInteger(idx);
    return static_cast<uint64_t>(t);
}

bool IsDecimalInteger(const char* s, size_t n) {
    size_t i = (n > 0 && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == n) return false;
    for (; i < n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Decimal text (with an optional sign) read exactly, without a detour through double.
uint64_t TextBits(const char* s, size_t n, BoxKind kind, int idx) {
    const char* end = s + n;
    // std::from_chars accepts a leading minus for signed types but no plus.
    if (*s == '+') ++s;
    if (kind == BoxKind::Int64) {
        int64_t v = 0;
        auto [p, ec] = std::from_chars(s, end, v);
        if (ec != std::errc() || p != end) ThrowNoInteger(idx);
        return static_cast<uint64_t>(v);
    }
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s, end, v);
    // Catches overflow and also a minus sign, which the unsigned parse does not accept, so "-5" is
    // refused as a uint64 instead of wrapping.
    if (ec != std::errc() || p != end) ThrowNoInteger(idx);
    return v;
}

// Any accepted value as the bits of `kind`: a number, decimal text, or either 64-bit value when
// it fits (a negative int64 is not a uint64, a uint64 above 2^63-1 is not an int64).
uint64_t ReadBits(lua_State* L, int idx, BoxKind kind) {
    if (Int64Box* b = ToAny64(L, idx)) {
        // One test covers both directions: a set top bit means a negative int64 or a uint64 above
        // the signed maximum, and neither fits the other kind.
        if (b->header.kind != kind && (b->bits >> 63) != 0) ThrowNoInteger(idx);
        return b->bits;
    }
    const int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) return NumberBits(lua_tonumber(L, idx), kind, idx);
    if (t == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        // Plain digits go first to stay exact; as a double, "9007199254740993" would lose its last
        // unit.
        if (IsDecimalInteger(s, n)) return TextBits(s, n, kind, idx);
        if (lua_isnumber(L, idx)) return NumberBits(lua_tonumber(L, idx), kind, idx);  // "1.5", "0x10"
        ThrowTypeError(L, idx, "number");
    }
    ThrowTypeError(L, idx, kind == BoxKind::Int64 ? "int64" : "uint64");
}

// The kind an operation works in: that of its 64-bit operand; two different kinds do not mix.
BoxKind OperationKind(lua_State* L) {
    Int64Box* a = ToAny64(L, 1);
    Int64Box* b = ToAny64(L, 2);
    if (a && b && a->header.kind != b->header.kind) throw Error("cannot mix int64 and uint64 in arithmetic");
    return (a ? a : b)->header.kind;
}

// Each op works on unsigned bits, where overflow wraps by definition, and two's complement makes
// the same sum, difference or product right for int64. The int64 maximum plus 1 gives the minimum.
template <class Op>
int Arith(lua_State* L, Op op) {
    const BoxKind kind = OperationKind(L);
    const uint64_t a = ReadBits(L, 1, kind), b = ReadBits(L, 2, kind);
    PushBits(L, kind, op(kind, a, b));
    return 1;
}

int AddBody(lua_State* L) { return Arith(L, [](BoxKind, uint64_t a, uint64_t b) { return a + b; }); }
int SubBody(lua_State* L) { return Arith(L, [](BoxKind, uint64_t a, uint64_t b) { return a - b; }); }
int MulBody(lua_State* L) { return Arith(L, [](BoxKind, uint64_t a, uint64_t b) { return a * b; }); }

int DivBody(lua_State* L) {
    return Arith(L, [](BoxKind kind, uint64_t a, uint64_t b) -> uint64_t {
        if (b == 0) throw Error("division by zero");
        if (kind == BoxKind::UInt64) return a / b;
        const int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
        // The true quotient, 2^63, does not fit an int64, and the signed division would be
        // undefined.
        if (x == INT64_MIN && y == -1) return a;  // wraps, as the other operations do
        return static_cast<uint64_t>(x / y);
    });
}

int ModBody(lua_State* L) {
    return Arith(L, [](BoxKind kind, uint64_t a, uint64_t b) -> uint64_t {
        if (b == 0) throw Error("division by zero");
        if (kind == BoxKind::UInt64) return a % b;
        const int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
        // Any remainder by -1 is 0; answering early avoids the undefined INT64_MIN % -1.
        if (y == -1) return 0;
        // The result takes the dividend's sign: -7 % 3 is -1 here, while Lua's own numbers give 2.
        return static_cast<uint64_t>(x % y);
    });
}

int UnmBody(lua_State* L) {
    Int64Box* a = ToAny64(L, 1);
    // Unsigned negation wraps: the int64 minimum stays itself, and uint64 1 becomes the uint64
    // maximum.
    PushBits(L, a->header.kind, 0 - a->bits);
    return 1;
}

// The kind a plain operand (number or text) is read in: int64 when negative, else `other`.
BoxKind PlainKind(lua_State* L, int idx, BoxKind other) {
    // Reading a negative number as int64 lets it compare below a uint64 instead of failing the
    // conversion.
    if (lua_type(L, idx) == LUA_TNUMBER) return lua_tonumber(L, idx) < 0 ? BoxKind::Int64 : other;
    const char* s = lua_tostring(L, idx);
    return s && *s == '-' ? BoxKind::Int64 : other;
}

// -1 / 0 / 1 comparing any two accepted values by their mathematical value.
int Compare(lua_State* L, int i, int j) {
    Int64Box* a = ToAny64(L, i);
    Int64Box* b = ToAny64(L, j);
    // A plain left operand follows the kind of a boxed right one; two plain operands start from
    // int64.
    const BoxKind ka = a ? a->header.kind : PlainKind(L, i, b ? b->header.kind : BoxKind::Int64);
    const BoxKind kb = b ? b->header.kind : PlainKind(L, j, ka);
    const uint64_t x = a ? a->bits : ReadBits(L, i, ka);
    const uint64_t y = b ? b->bits : ReadBits(L, j, kb);
    const bool xneg = ka == BoxKind::Int64 && (x >> 63);
    const bool yneg = kb == BoxKind::Int64 && (y >> 63);
    // Differing signs settle the order before bits are compared. int64 -1 and the uint64 maximum
    // have identical bits, yet the first is less.
    if (xneg != yneg) return xneg ? -1 : 1;
    if (xneg) return static_cast<int64_t>(x) < static_cast<int64_t>(y) ? -1 : (x == y ? 0 : 1);
    // Both values are non-negative here, so an unsigned comparison is right even across kinds.
    return x < y ? -1 : (x == y ? 0 : 1);
}

int EqBody(lua_State* L) {
    lua_pushboolean(L, Compare(L, 1, 2) == 0);
    return 1;
}
int LtBody(lua_State* L) {
    lua_pushboolean(L, Compare(L, 1, 2) < 0);
    return 1;
}
int LeBody(lua_State* L) {
    lua_pushboolean(L, Compare(L, 1, 2) <= 0);
    return 1;
}

std::string Text(const Int64Box* b) {
    return b->header.kind == BoxKind::Int64 ? std::to_string(static_cast<int64_t>(b->bits)) : std::to_string(b->bits);
}

int ToStringBody(lua_State* L) {
    Int64Box* b = ToAny64(L, 1);
    if (!b) ThrowTypeError(L, 1, "int64");
    const std::string s = Text(b);
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int ToNumberBody(lua_State* L) {
    Int64Box* b = ToAny64(L, 1);
    if (!b) {
        lua_pushnumber(L, ReadNumber(L, 1));
        return 1;
    }
    // A negative value must be converted as signed, or -1 would come out near 1.8e19. Magnitudes
    // above 2^53 may round.
    const bool neg = b->header.kind == BoxKind::Int64 && (b->bits >> 63);
    lua_pushnumber(L, neg ? static_cast<double>(static_cast<int64_t>(b->bits)) : static_cast<double>(b->bits));
    return 1;
}

// Pushes the text of both operands above the originals, in order, so lua_concat joins just those
// two. lua_isstring also accepts numbers, which lua_concat formats itself.
int ConcatBody(lua_State* L) {
    for (int i = 1; i <= 2; ++i) {
        if (Int64Box* b = ToAny64(L, i)) {
            const std::string s = Text(b);
            lua_pushlstring(L, s.data(), s.size());
        } else if (lua_isstring(L, i)) {
            lua_pushvalue(L, i);
        } else {
            ThrowTypeError(L, i, "string");
        }
    }
    lua_concat(L, 2);
    return 1;
}

template <BoxKind K>
int NewBody(lua_State* L) {
    PushBits(L, K, lua_isnoneornil(L, 1) ? 0 : ReadBits(L, 1, K));
    return 1;
}

// Callable with a plain number or text, where the == operator yields false for differing types
// without consulting __eq.
int EqualsBody(lua_State* L) {
    lua_pushboolean(L, Compare(L, 1, 2) == 0);
    return 1;
}
int CompareBody(lua_State* L) {
    lua_pushinteger(L, Compare(L, 1, 2));
    return 1;
}

void SetFn(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
}

// Leaves the stack as it found it: luaL_ref pops the finished table and returns its registry
// reference.
int MakeMetatable(lua_State* L, const char* name) {
    lua_newtable(L);
    SetFn(L, "__add", &Guarded<&AddBody>);
    SetFn(L, "__sub", &Guarded<&SubBody>);
    SetFn(L, "__mul", &Guarded<&MulBody>);
    SetFn(L, "__div", &Guarded<&DivBody>);
    SetFn(L, "__mod", &Guarded<&ModBody>);
    SetFn(L, "__unm", &Guarded<&UnmBody>);
    SetFn(L, "__concat", &Guarded<&ConcatBody>);
    SetFn(L, "__tostring", &Guarded<&ToStringBody>);
    // One function value per comparison for both kinds: the runtime compares two userdata only
    // when their metamethods are the same value.
    PushSharedFunction(L, &Guarded<&EqBody>);
    lua_setfield(L, -2, "__eq");
    PushSharedFunction(L, &Guarded<&LtBody>);
    lua_setfield(L, -2, "__lt");
    PushSharedFunction(L, &Guarded<&LeBody>);
    lua_setfield(L, -2, "__le");
    lua_newtable(L);
    SetFn(L, "tonumber", &Guarded<&ToNumberBody>);
    SetFn(L, "tostring", &Guarded<&ToStringBody>);
    SetFn(L, "equals", &Guarded<&EqualsBody>);
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__name");
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

template <BoxKind K>
void MakeGlobal(lua_State* L, const char* name, uint64_t min, uint64_t max) {
    lua_newtable(L);
    SetFn(L, "new", &Guarded<&NewBody<K>>);
    SetFn(L, "tonumber", &Guarded<&ToNumberBody>);
    SetFn(L, "tostring", &Guarded<&ToStringBody>);
    SetFn(L, "equals", &Guarded<&EqualsBody>);
    SetFn(L, "compare", &Guarded<&CompareBody>);
    PushBits(L, K, min);
    lua_setfield(L, -2, "min");
    PushBits(L, K, max);
    lua_setfield(L, -2, "max");
    lua_setglobal(L, name);
}

}  // namespace

// Both metatables come first because MakeGlobal boxes min and max through PushBits. That reads the
// references back through Data(L), so d must be this state's own data.
void InstallInt64(lua_State* L, StateData& d) {
    d.int64Meta = MakeMetatable(L, "int64");
    d.uint64Meta = MakeMetatable(L, "uint64");
    MakeGlobal<BoxKind::Int64>(L, "int64", static_cast<uint64_t>(INT64_MIN), static_cast<uint64_t>(INT64_MAX));
    MakeGlobal<BoxKind::UInt64>(L, "uint64", 0, UINT64_MAX);
}

void PushInt64(lua_State* L, int64_t v) { PushBits(L, BoxKind::Int64, static_cast<uint64_t>(v)); }
void PushUInt64(lua_State* L, uint64_t v) { PushBits(L, BoxKind::UInt64, v); }
int64_t ReadInt64(lua_State* L, int idx) { return static_cast<int64_t>(ReadBits(L, idx, BoxKind::Int64)); }
uint64_t ReadUInt64(lua_State* L, int idx) { return ReadBits(L, idx, BoxKind::UInt64); }

// Tests the type only: any number passes, even 1.5 or NaN, so ReadInt64 can still throw
// afterwards. Decimal text is readable but answers false here.
bool IsInt64Value(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER || ToAny64(L, idx) != nullptr; }

}  // namespace lua::detail
