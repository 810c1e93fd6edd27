// Typed values at the boundary: numbers (integer conversion guarded), strings, 64-bit values,
// byte arrays and arrays, the value classes, enums and optional values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "LuaHarness.h"
#include "engine/Math.h"
#include "lua/Opaque.h"
#include "lua/State.h"

namespace opaquetest {
// Scripts see this type under its qualified name, so the expected texts say "opaquetest.Beat".
struct Beat {
    int fired = 0;
};
// Has no members because it serves purely as the wrong type to ask for when the script holds a
// `Beat`.
struct Record {};
}  // namespace opaquetest

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class LuaValueTest : public ::testing::Test {
protected:
    // Pushes the result of a Lua expression and reads it with Check<T>.
    template <class T>
    T Read(const std::string& expr) {
        // Going through a global lets any Lua expression be tested, including one that names a
        // value set by `Give`. Each read overwrites the previous `value`.
        lua.Run("value = " + expr);
        lua_getglobal(lua.L(), "value");
        // The guard removes the pushed value even when `Check` throws. On success it runs after
        // the return value has been built, so the value is still on the stack while it is being
        // converted.
        struct Pop {
            lua_State* L;
            ~Pop() { lua_pop(L, 1); }
        } pop{lua.L()};
        return lua::Check<T>(lua.L(), -1);
    }
    template <class T>
    std::string ReadError(const std::string& expr) {
        // Catches just the argument error. Any other exception fails the test, and a read that
        // succeeds returns a text that matches none of the expected messages.
        try {
            Read<T>(expr);
        } catch (const lua::ArgError& e) {
            return e.what();
        }
        return "no error";
    }
    template <class T>
    void Give(const char* name, const T& value) {
        // `lua_setglobal` takes one value off the stack, so `Push` must leave exactly one, nil
        // included when there is nothing to give.
        lua::Push(lua.L(), value);
        lua_setglobal(lua.L(), name);
    }
    testsupport::LuaHarness lua;
};

TEST_F(LuaValueTest, IntegersTruncateTowardZeroWithinRange) {
    // The fraction is cut off before the range is checked: 2147483647.9 becomes 2147483647 and
    // passes. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const struct {
        const char* expr;
        int expected;
    } ok[] = {{"1.9", 1}, {"-1.9", -1}, {"0.5", 0}, {"-0.5", 0}, {"2147483647", 2147483647},
              {"-2147483648", -2147483647 - 1}, {"2147483647.9", 2147483647}, {"'12'", 12}, {"' 0x10 '", 16}};
    for (const auto& c : ok) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(Read<int>(c.expr), c.expected);
    }
    // Not-a-number, the infinities and values just past either end. Casting such a double to int
    // is undefined in C++, so the range has to be checked before the cast.
    const char* noInteger[] = {"0/0", "math.huge", "-math.huge", "2147483648", "-2147483649", "1e300"};
    for (const char* expr : noInteger) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(ReadError<int>(expr), "number has no integer representation");
    }
    EXPECT_EQ(Read<uint8_t>("255"), 255);
    EXPECT_EQ(ReadError<uint8_t>("256"), "number has no integer representation");
    // Truncation applies to unsigned types too: -0.5 becomes 0 and is accepted, while -1 stays
    // negative and is refused instead of wrapping around.
    EXPECT_EQ(Read<uint32_t>("-0.5"), 0u);
    EXPECT_EQ(ReadError<uint32_t>("-1"), "number has no integer representation");
    EXPECT_EQ(Read<int16_t>("-32768.7"), -32768);
    EXPECT_EQ(ReadError<int>("'abc'"), "number expected, got string");
    EXPECT_EQ(ReadError<int>("{}"), "number expected, got table");
}

TEST_F(LuaValueTest, FloatsWidenAndNarrowSoundly) {
    // Lua numbers are doubles, so the script sees the exact value of the float nearest to 0.1 and
    // not 0.1 itself.
    Give("f", 0.1f);
    lua.Run("expect_eq(f, 0.10000000149011612)");
    // Unlike integers, a double too large for a float is not an error: it becomes infinity, and
    // not-a-number passes through.
    EXPECT_TRUE(std::isinf(Read<float>("1e300")));
    EXPECT_TRUE(std::isnan(Read<float>("0/0")));
    EXPECT_DOUBLE_EQ(Read<double>("'2.5'"), 2.5);
}

TEST_F(LuaValueTest, StringsBooleansAndOptionals) {
    EXPECT_EQ(Read<std::string>("12"), "12");
    // Nil has three readings: an empty string here, a null pointer for `const char*` and no value
    // for an optional. Code that must tell nil from '' needs one of the latter two.
    EXPECT_EQ(Read<std::string>("nil"), "");
    // The length is given explicitly because the zero byte would otherwise end the C++ literal
    // after "a". The whole Lua string has to arrive.
    EXPECT_EQ(Read<std::string>("'a\\0b'"), std::string("a\0b", 3));
    EXPECT_EQ(ReadError<std::string>("{}"), "string expected, got table");
    EXPECT_EQ(Read<const char*>("nil"), nullptr);
    EXPECT_EQ(Read<std::optional<std::string>>("nil"), std::nullopt);
    EXPECT_EQ(Read<std::optional<int>>("3"), 3);
    EXPECT_TRUE(Read<bool>("true"));
    // Lua's own truth rules are not applied. Nil and 0 are both refused, although a Lua condition
    // would take 0 as true.
    EXPECT_EQ(ReadError<bool>("nil"), "boolean expected, got nil");
    EXPECT_EQ(ReadError<bool>("0"), "boolean expected, got number");
    // Reading a number as text converts a copy: the script still has its number.
    lua_pushnumber(lua.L(), 5);
    // `lua_tolstring` turns a number on the stack into a string in place, so the conversion must
    // work on a copy for the type check below to hold.
    EXPECT_EQ(lua::Check<std::string>(lua.L(), -1), "5");
    EXPECT_EQ(lua_type(lua.L(), -1), LUA_TNUMBER);
    lua_pop(lua.L(), 1);
    Give("nothing", std::optional<std::string>());
    Give("text", std::string("hi"));
    lua.Run("expect_eq(nothing, nil) expect_eq(text, 'hi')");
}

TEST_F(LuaValueTest, SixtyFourBitValuesInScripts) {
    // This is 2^53 + 1, the first positive integer a double cannot hold. Any step through a Lua
    // number would round it, so its digits show that the value crosses intact.
    Give("big", int64_t{9007199254740993});
    Give("top", std::numeric_limits<uint64_t>::max());
    // Division truncates: 7 / -2 is -3, where rounding down would give -4, and -7 % 2 is -1, where
    // Lua's own operator gives 1. Comparing int64 -1 with uint64 0 looks at the values, since the
    // bits of -1 read as unsigned would be the largest number. Arithmetic between the two kinds is
    // an error instead of a silent choice.
    lua.Run(R"(
        expect_eq(tostring(big), '9007199254740993')
        expect_eq(tostring(big + 1), '9007199254740994', 'with a number')
        expect_eq(big == int64.new('9007199254740993'), true, 'parsed exactly from text')
        expect_eq(int64.new(7) / int64.new(-2) == int64.new(-3), true, 'division truncates')
        expect_eq(tostring(int64.new(-7) % 2), '-1', 'remainder takes the dividend sign')
        expect_eq(tostring(int64.max + 1), tostring(int64.min), 'arithmetic wraps')
        expect_eq(tostring(int64.min / -1), tostring(int64.min), 'the one overflowing division wraps')
        expect_eq(int64.new(2) < int64.new(3), true)
        expect_eq(int64.new(-1) < uint64.new(0), true, 'comparison across kinds by value')
        expect_eq(int64.compare(5, int64.new(5)), 0)
        expect_eq(int64.equals(int64.new(5), 5), true)
        expect_eq(int64.tonumber(int64.new(42)), 42)
        expect_eq(int64.new(42):tonumber(), 42)
        expect_eq('id ' .. int64.new(3), 'id 3')
        expect_eq(tostring(top), '18446744073709551615')
        expect_eq(tostring(-int64.new(5)), '-5')
        expect_error(function() return int64.new(1) / 0 end, 'division by zero')
        expect_error(function() return int64.new(1) + uint64.new(1) end, 'cannot mix int64 and uint64')
        expect_error(function() return uint64.new(-1) end, 'number has no integer representation')
        expect_error(function() return int64.new(2^63) end, 'number has no integer representation')
        expect_error(function() return int64.new('12x') end, 'number expected, got string')
        expect_eq(tostring(int64.new('-2.5')), '-2', 'numeric text that is not an integer truncates')
    )");
    EXPECT_EQ(Read<int64_t>("2^53"), int64_t{1} << 53);
    // -2^63 is the lowest int64 and also an exact double, so it is accepted. 2^63 is one above the
    // highest, and since that highest value rounds up to 2^63 as a double, the upper limit has to
    // be exclusive.
    EXPECT_EQ(Read<int64_t>("-2^63"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadError<int64_t>("2^63"), "number has no integer representation");
    EXPECT_EQ(Read<int64_t>("int64.new('-9223372036854775807')"), -9223372036854775807LL);
    EXPECT_EQ(Read<uint64_t>("uint64.max"), std::numeric_limits<uint64_t>::max());
    // A value of the other 64-bit kind is refused when it lies outside the target's range, instead
    // of having its bits reinterpreted.
    EXPECT_EQ(ReadError<int64_t>("uint64.max"), "number has no integer representation");
    EXPECT_EQ(ReadError<uint64_t>("int64.new(-1)"), "number has no integer representation");
    EXPECT_EQ(ReadError<int64_t>("{}"), "int64 expected, got table");
}

TEST_F(LuaValueTest, ByteArraysCrossAsArrayObjects) {
    Give("bytes", std::vector<uint8_t>{104, 105, 0, 255});
    // The array object counts from 0 and the table made by `ToTable` from 1, so `bytes[0]` and
    // `t[1]` are both 104. An index past the end, below 0 or with a fraction raises an error, and
    // writing 256 is refused instead of being stored as 0.
    lua.Run(R"(
        expect_eq(type(bytes), 'userdata', 'not a string')
        expect_eq(bytes.Length, 4) expect_eq(#bytes, 4)
        expect_eq(bytes[0], 104) expect_eq(bytes[3], 255)
        expect_eq(bytes:ToBytes(), 'hi\0\255')
        expect_eq(tostring(bytes), 'byte[4]')
        local t = bytes:ToTable()
        expect_eq(#t, 4) expect_eq(t[1], 104)
        bytes[1] = 106 expect_eq(bytes[1], 106)
        expect_error(function() return bytes[4] end, 'out of range')
        expect_error(function() return bytes[-1] end, 'out of range')
        expect_error(function() return bytes[0.5] end, 'out of range')
        expect_error(function() bytes[0] = 256 end, 'number has no integer representation')
    )");
    // A byte array can be read from a string, an array object or a table of numbers, and nil gives
    // an empty one.
    EXPECT_THAT(Read<std::vector<uint8_t>>("'ab'"), ElementsAre('a', 'b'));
    // The second byte is 106 because the script changed it above, so reading takes the object's
    // present contents.
    EXPECT_THAT(Read<std::vector<uint8_t>>("bytes"), ElementsAre(104, 106, 0, 255));
    EXPECT_THAT(Read<std::vector<uint8_t>>("{1, 2}"), ElementsAre(1, 2));
    EXPECT_TRUE(Read<std::vector<uint8_t>>("nil").empty());
    // The same bytes wrapped in `ByteBuffer` travel as a Lua string both ways, so the C++ type
    // decides which form the script sees.
    EXPECT_EQ(Read<lua::ByteBuffer>("'xyz'").bytes, "xyz");
    Give("buffer", lua::ByteBuffer{"raw"});
    lua.Run("expect_eq(buffer, 'raw', 'a byte buffer is a string')");
}

TEST_F(LuaValueTest, ArraysOfOtherElements) {
    Give("ints", std::vector<int>{1, 2, 3});
    Give("names", std::vector<std::string>{"a", "b"});
    // Elements keep their type after the crossing: a string cannot be stored in an int array, and
    // the length is fixed.
    lua.Run(R"(
        expect_eq(ints[2], 3) expect_eq(ints.Length, 3)
        expect_eq(names[1], 'b') expect_eq(tostring(names), 'string[2]')
        expect_error(function() ints[0] = 'x' end, 'number expected, got string')
        expect_error(function() ints.Length = 1 end, 'set by number index')
    )");
    EXPECT_THAT(Read<std::vector<int>>("{4, 5}"), ElementsAre(4, 5));
    EXPECT_THAT(Read<std::vector<int>>("ints"), ElementsAre(1, 2, 3));
    // The message counts elements from 1, as the Lua table does, so 'x' is #2.
    EXPECT_EQ(ReadError<std::vector<int>>("{1, 'x'}"), "bad element #2 (number expected, got string)");
    // An array object of another element type is refused as a whole, without trying its elements
    // one by one.
    EXPECT_EQ(ReadError<std::vector<int>>("names"), "int[] expected, got string[]");
    EXPECT_EQ(ReadError<std::vector<int>>("5"), "int[] expected, got number");
}

TEST_F(LuaValueTest, ValueClassesConvertBothWays) {
    Give("v2", engine::Vector2{1, 2});
    Give("v3", engine::Vector3{1, 2, 3});
    Give("v4", engine::Vector4{1, 2, 3, 4});
    // Three different angles, so a script library that applied the axes in another order than the
    // engine would give other components. The tolerance covers the difference between float and
    // double.
    Give("q", engine::Quaternion::Euler(30, 45, 60));
    // Alpha is left out here, and the script still sees it as 1.
    Give("c", engine::Color{1, 0.5f, 0.25f});
    Give("r", engine::Rect{1, 2, 3, 4});
    lua.Run(R"(
        expect_eq(getmetatable(v2), Vector2) expect_eq(getmetatable(v3), Vector3)
        expect_eq(getmetatable(v4), Vector4) expect_eq(getmetatable(q), Quaternion)
        expect_eq(getmetatable(c), Color)
        expect_eq(v3, Vector3.New(1, 2, 3)) expect_eq(c.a, 1)
        expect_eq(r.width, 3)
        local lq = Quaternion.Euler(30, 45, 60)
        expect_near(q.x, lq.x, 1e-6) expect_near(q.y, lq.y, 1e-6)
        expect_near(q.z, lq.z, 1e-6) expect_near(q.w, lq.w, 1e-6)
        made = Vector3(4, 5, 6)
        madeColor = Color.New(0.1, 0.2, 0.3)
    )");
    const auto v = Read<engine::Vector3>("made");
    EXPECT_EQ(v, (engine::Vector3{4, 5, 6}));
    EXPECT_EQ(Read<engine::Color>("madeColor"), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
    // Fields absent from a plain table take the default of the type: 0 for a vector, and the
    // identity for the empty table read as a quaternion below.
    EXPECT_EQ(Read<engine::Vector3>("{x = 1}"), (engine::Vector3{1, 0, 0})) << "a plain table is read too";
    EXPECT_EQ(Read<engine::Quaternion>("{}"), engine::Quaternion::identity());
    EXPECT_EQ(ReadError<engine::Vector3>("5"), "Vector3 expected, got number");
    // A field that is present with the wrong type is an error and does not fall back to the
    // default.
    EXPECT_THAT(ReadError<engine::Vector3>("{x = 'a'}"), HasSubstr("'x' is a string"));
    lua.Run("plain = {x = 1, y = 2, z = 3}");
    lua_getglobal(lua.L(), "plain");
    // `Is` is stricter than `Check`: this table would read as a Vector3 but does not count as one.
    // Both values stay on the stack until the pop of two.
    EXPECT_FALSE(lua::Is<engine::Vector3>(lua.L(), -1)) << "the type test wants the value class";
    lua_getglobal(lua.L(), "made");
    EXPECT_TRUE(lua::Is<engine::Vector3>(lua.L(), -1));
    lua_pop(lua.L(), 2);
}

TEST_F(LuaValueTest, ValueClassesInScripts) {
    // Some edge cases: normalizing a zero vector gives zero instead of dividing by its length, and
    // changing a vector got from `Vector3.zero` must not alter the next one. Adding red and blue
    // also adds their alphas, giving 2, so sums are not clamped, while `Lerp` with factor 2 stops
    // at the end colour.
    lua.Run(R"(
        local a, b = Vector3.New(1, 0, 0), Vector3(0, 1, 0)
        expect_eq(a + b, Vector3(1, 1, 0))
        expect_eq(a * 2, Vector3(2, 0, 0)) expect_eq(2 * a, Vector3(2, 0, 0))
        expect_eq(-a, Vector3(-1, 0, 0)) expect_eq((a - b) / 2, Vector3(0.5, -0.5, 0))
        expect_eq(Vector3.Cross(a, b), Vector3.forward)
        expect_eq(Vector3.Dot(a, b), 0)
        expect_near(Vector3.Angle(a, b), 90, 1e-9)
        expect_eq(Vector3(3, 4, 0).magnitude, 5)
        expect_eq(Vector3(0, 0, 0):Normalize(), Vector3.zero)
        expect_eq(tostring(Vector3(1, 2.5, -3)), '(1, 2.5, -3)')
        local z = Vector3.zero z.x = 9
        expect_eq(Vector3.zero.x, 0, 'statics are fresh values')
        expect_error(function() return a * b end, 'can only be multiplied by a number')
        local r = Quaternion.Euler(0, 90, 0) * Vector3.forward
        expect_near(r.x, 1, 1e-6) expect_near(r.z, 0, 1e-6)
        expect_eq(Quaternion.identity * Quaternion.identity, Quaternion.identity)
        expect_near(Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 0, 90)), 90, 1e-4)
        local inv = Quaternion.Euler(10, 20, 30) * Quaternion.Euler(10, 20, 30):Inverse()
        expect_near(inv.w, 1, 1e-6)
        expect_eq(Color.red + Color.blue, Color.New(1, 0, 1, 2))
        expect_eq(tostring(Color.white), 'RGBA(1, 1, 1, 1)')
        expect_eq(Color.Lerp(Color.black, Color.white, 2), Color.white, 'lerp clamps')
        expect_eq(Vector2(3, 4):Magnitude(), 5)
        expect_eq(Vector4(1, 2, 3, 4) * 2, Vector4(2, 4, 6, 8))
    )");
}

// The gap between the values makes sure the number itself crosses and not the position in the
// list.
enum class Mode { Off = 0, On = 3 };

TEST_F(LuaValueTest, EnumsCrossAsNumbers) {
    Give("mode", Mode::On);
    lua.Run("expect_eq(mode, 3)");
    // Reading goes through the guarded integer conversion, so not-a-number is refused before it
    // can become a `Mode`.
    EXPECT_EQ(Read<Mode>("0"), Mode::Off);
    EXPECT_EQ(ReadError<Mode>("0/0"), "number has no integer representation");
}

}  // namespace

namespace {

TEST_F(LuaValueTest, OpaqueValuesKeepIdentityAndOfferNothing) {
    auto beat = std::make_shared<opaquetest::Beat>();
    auto other = std::make_shared<opaquetest::Beat>();
    Give("a", lua::Opaque<opaquetest::Beat>{beat});
    Give("b", lua::Opaque<opaquetest::Beat>{beat});
    Give("c", lua::Opaque<opaquetest::Beat>{other});
    // An empty holder is pushed as nil, so scripts can test for it in the usual way.
    Give("none", lua::Opaque<opaquetest::Beat>{});
    // `rawequal` skips `__eq`, so it holds only if both pushes gave the very same userdata.
    // `getmetatable` returns false, which keeps a script from reaching or replacing the hooks that
    // way.
    lua.Run(R"(
        expect_eq(type(a), "userdata")
        expect_eq(rawequal(a, b), true, "one object, one value")
        expect_eq(a == b, true)
        expect_eq(a == c, false, "two objects of one type")
        expect_eq(tostring(a), "opaquetest.Beat")
        expect_eq(none, nil)
        expect_eq(getmetatable(a), false, "the hooks are out of reach")
        expect_error(function() return a.fired end, "attempt to index an opaque opaquetest.Beat")
        expect_error(function() a.fired = 1 end, "has no members")
        expect_error(function() return a:Start() end, "has no members")
    )");
    EXPECT_EQ(Read<lua::Opaque<opaquetest::Beat>>("a").ptr, beat);
    EXPECT_EQ(Read<lua::Opaque<opaquetest::Beat>>("nil").ptr, nullptr);
    EXPECT_THAT(ReadError<lua::Opaque<opaquetest::Record>>("a"),
                HasSubstr("opaquetest.Record expected, got opaquetest.Beat"));
    EXPECT_THAT(ReadError<lua::Opaque<opaquetest::Beat>>("{}"), HasSubstr("opaquetest.Beat expected, got table"));
    // Readers of other types name the opaque type in their message too, instead of just saying
    // userdata.
    EXPECT_THAT(ReadError<std::vector<int>>("a"), HasSubstr("int[] expected, got opaquetest.Beat"));
}

TEST_F(LuaValueTest, AnOpaqueValueHoldsItsObjectUntilCollected) {
    auto beat = std::make_shared<opaquetest::Beat>();
    std::weak_ptr<opaquetest::Beat> watch = beat;
    Give("a", lua::Opaque<opaquetest::Beat>{beat});
    beat.reset();
    lua.Run("collectgarbage()");
    EXPECT_FALSE(watch.expired()) << "the script value keeps the object";
    // With the global cleared nothing refers to the userdata, so its finalizer lets go of the
    // object. Lua frees a userdata in a later cycle than the one that finalizes it, and the second
    // collection covers that.
    lua.Run("a = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(watch.expired());
    // A value emptied by calling its hook by hand is replaced on the next push, not reused.
    auto again = std::make_shared<opaquetest::Beat>();
    Give("x", lua::Opaque<opaquetest::Beat>{again});
    // `debug.getmetatable` ignores the protection that hides the hooks. `x` is emptied but still
    // alive, so a lookup by object could find the hollow value. Lua also calls the hook again when
    // `x` is really collected, so it has to bear running twice.
    lua.Run("debug.getmetatable(x).__gc(x)");
    Give("y", lua::Opaque<opaquetest::Beat>{again});
    lua.Run("expect_eq(rawequal(x, y), false) expect_eq(tostring(y), 'opaquetest.Beat')");
}

}  // namespace
