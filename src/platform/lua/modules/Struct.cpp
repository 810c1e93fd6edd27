// The "struct" module: binary packing of numbers and strings.
//   struct.pack(fmt, ...)        -> string
//   struct.unpack(fmt, s[, pos]) -> values..., next position (pos is 1-based, default 1)
//   struct.size(fmt)             -> bytes a format takes (fixed-size formats only)
// Format: "<" little-endian, ">" and "!" big-endian (network order), "=" native (the default);
// b/B 8-bit, h/H 16-bit, i/I 32-bit (i[n]/I[n]: n bytes, 1..8), l/L 64-bit signed/unsigned
// integers; f float, d double; "s" a string with a 4-byte length before it, "[n]s" a field of
// exactly n bytes (padded with zeros), "z" a zero-terminated string, "x" a zero byte of padding.
// A count before a letter repeats it ("3h" is "hhh"), except for "s" where it is the length.
// Spaces are ignored. 64-bit values unpack as numbers when exact, else as int64/uint64 values.
#include <cstring>
#include <string>

#include "lua/Guard.h"
#include "lua/Stack.h"
#include "lua/modules/Modules.h"

namespace lua {

namespace {

// One step of a format. "3h" gives size 2 and repeat 3, "I3" gives size 3 and repeat 1, and "5s"
// gives size 5 and repeat 1. For "s" without a count, size is the 4 bytes of the length prefix.
struct Item {
    char op = 0;
    size_t size = 0;     // bytes of one value (the field length for a counted "s")
    size_t repeat = 1;
    bool variable = false;  // "s" without a count, "z"
};

// A cursor over the format text. Items are produced one at a time, and byte order marks take
// effect as they are passed, so one format can mix orders.
class Format {
public:
    explicit Format(std::string text) : m_text(std::move(text)) {}
    // The order that applies to the item Next has just returned, so read it after Next and before
    // the following call. In "<h>h" it is false for the first item and true for the second.
    bool bigEndian() const { return m_big; }

    // The next item, or false at the end of the format.
    bool Next(Item& item) {
        // Consumes spaces and byte order marks up to the next item, so a format may end in them.
        // The comma expressions step the cursor first and then yield the new order.
        for (;;) {
            if (m_at >= m_text.size()) return false;
            const char c = m_text[m_at];
            if (c == ' ') ++m_at;
            else if (c == '<') m_big = (++m_at, false);
            else if (c == '>' || c == '!') m_big = (++m_at, true);
            else if (c == '=') m_big = (++m_at, kNativeBig);
            else break;
        }
        size_t count = 0;
        // The count must stand directly before its letter: in "3 h" the space would be taken as
        // the option and refused. A count of 0 is valid, so "0h" handles no values.
        const bool counted = ReadNumber(count);
        if (m_at >= m_text.size()) throw ArgError(1, "missing format option after a count");
        // Clears what the previous item left, above all the variable flag, because Shape sets only
        // the members its option needs.
        item = Item{};
        item.op = m_text[m_at++];
        item.repeat = counted ? count : 1;
        Shape(item, counted, count);
        return true;
    }

private:
    static constexpr bool kNativeBig = false;  // the targets we build for are little-endian

    // The result tells whether digits were present, which n alone cannot: "0s" is a field of
    // length 0, while "s" has a length prefix.
    bool ReadNumber(size_t& n) {
        const size_t start = m_at;
        n = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            n = n * 10 + static_cast<size_t>(m_text[m_at++] - '0');
            // Checked after each digit, so n cannot exceed 167772169 before the throw and the
            // multiplication cannot overflow.
            if (n > (1u << 24)) throw ArgError(1, "count too large in format");
        }
        return m_at > start;
    }

    void Shape(Item& item, bool counted, size_t count) {
        switch (item.op) {
            case 'b': case 'B': case 'x': item.size = 1; return;
            case 'h': case 'H': item.size = 2; return;
            case 'l': case 'L': case 'd': item.size = 8; return;
            case 'f': item.size = 4; return;
            // Digits after the letter belong to it, so "2i3" means two 3-byte integers. "i4s" is
            // thus a 4-byte integer and a length-prefixed string; for an integer followed by a
            // 4-byte string field, write "i 4s".
            case 'i': case 'I': {
                size_t n = 0;
                if (!ReadNumber(n)) n = 4;
                else if (n < 1 || n > 8) throw ArgError(1, "integer size " + std::to_string(n) + " out of limits [1,8]");
                item.size = n;
                return;
            }
            case 's':
                // The count was the length, so the repeat that Next took from it is undone here.
                item.repeat = 1;
                item.variable = !counted;
                item.size = counted ? count : 4;
                return;
            case 'z': item.variable = true; return;
            default: throw ArgError(1, std::string("invalid format option '") + item.op + "'");
        }
    }

    std::string m_text;
    size_t m_at = 0;
    bool m_big = kNativeBig;
};

bool IsSigned(char op) { return op == 'b' || op == 'h' || op == 'i' || op == 'l'; }

// Byte i is counted from the lowest. For 0x0102 in two bytes, little-endian gives 02 01 and
// big-endian 01 02. Higher bits are dropped, which is how a negative value shrinks to its field:
// -2 in two bytes is FE FF. The size must not exceed the 8-byte buffer.
void WriteBits(std::string& out, uint64_t bits, size_t size, bool big) {
    char buf[8];
    for (size_t i = 0; i < size; ++i) buf[big ? size - 1 - i : i] = static_cast<char>((bits >> (8 * i)) & 0xff);
    out.append(buf, size);
}

uint64_t ReadBits(const char* p, size_t size, bool big) {
    uint64_t bits = 0;
    // The cast to uint8_t comes first because char may be signed; a byte FF would otherwise fill
    // all the higher bits. Widening to 64 bits before the shift is needed since the shift reaches
    // 56.
    for (size_t i = 0; i < size; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(p[big ? size - 1 - i : i])) << (8 * i);
    return bits;
}

// An integer argument as the bits of an n-byte field, refusing values the field cannot hold.
uint64_t IntegerArgument(lua_State* L, int arg, char op, size_t size) {
    if (!detail::IsInt64Value(L, arg) && lua_type(L, arg) != LUA_TSTRING) detail::ThrowTypeError(L, arg, "number");
    // Unsigned 8-byte values need their own reader, because those from 2^63 up do not fit in
    // int64.
    if (!IsSigned(op) && size == 8) return detail::ReadUInt64(L, arg);
    const int64_t v = detail::ReadInt64(L, arg);
    // Must come before the limits: for 8 bytes the unsigned limit would shift by 64, which is
    // undefined.
    if (size == 8) return static_cast<uint64_t>(v);
    // The upper limit is exclusive. One signed byte takes -128 to 127 and one unsigned byte 0 to
    // 255, so 200 is refused for "b" and accepted for "B".
    const int64_t lo = IsSigned(op) ? -(int64_t{1} << (8 * size - 1)) : 0;
    const int64_t hi = IsSigned(op) ? (int64_t{1} << (8 * size - 1)) : (int64_t{1} << (8 * size));
    if (v < lo || v >= hi) throw ArgError(arg, std::string("integer overflow for '") + op + "'");
    return static_cast<uint64_t>(v);
}

// Moves arg forward only for options that consume an argument; "x" writes its byte and leaves arg
// alone.
void PackOne(lua_State* L, std::string& out, const Item& item, int& arg, bool big) {
    switch (item.op) {
        case 'x': out.push_back('\0'); return;
        case 'f': {
            const float f = detail::NarrowToFloat(detail::ReadNumber(L, arg++));
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return WriteBits(out, bits, 4, big);
        }
        case 'd': {
            const double d = detail::ReadNumber(L, arg++);
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return WriteBits(out, bits, 8, big);
        }
        case 's': case 'z': {
            if (lua_type(L, arg) != LUA_TSTRING && lua_type(L, arg) != LUA_TNUMBER) detail::ThrowTypeError(L, arg, "string");
            const std::string s = detail::ReadString(L, arg);
            if (item.op == 'z') {
                // A zero inside the string would end it early when unpacked, so it is refused.
                if (s.find('\0') != std::string::npos) throw ArgError(arg, "string contains zeros");
                out.append(s).push_back('\0');
            } else if (item.variable) {
                if (s.size() > 0xffffffffu) throw ArgError(arg, "string too long");
                WriteBits(out, s.size(), 4, big);
                out.append(s);
            } else {
                // A short string is padded and a long one refused, never cut: "abc" in a "5s"
                // field becomes the three letters and two zero bytes.
                if (s.size() > item.size) throw ArgError(arg, "string longer than its " + std::to_string(item.size) + "-byte field");
                out.append(s).append(item.size - s.size(), '\0');
            }
            ++arg;
            return;
        }
        default: WriteBits(out, IntegerArgument(L, arg, item.op, item.size), item.size, big); ++arg;
    }
}

int PackBody(lua_State* L) {
    Format format(detail::ReadString(L, 1));
    std::string out;
    int arg = 2;
    Item item;
    // Arguments left over when the format ends are ignored.
    while (format.Next(item))
        for (size_t r = 0; r < item.repeat; ++r) PackOne(L, out, item, arg, format.bigEndian());
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

void PushInteger(lua_State* L, uint64_t bits, char op, size_t size) {
    if (IsSigned(op)) {
        if (size < 8) {
            // For the single byte FE the sign bit is 80 hex. The XOR gives 7E, or 126, and
            // subtracting 128 gives -2.
            const uint64_t sign = uint64_t{1} << (8 * size - 1);
            bits = (bits ^ sign) - sign;  // sign-extends the field
        }
        const int64_t v = static_cast<int64_t>(bits);
        if (v >= -(int64_t{1} << 53) && v <= (int64_t{1} << 53)) return lua_pushnumber(L, static_cast<double>(v));
        return detail::PushInt64(L, v);
    }
    if (bits <= (uint64_t{1} << 53)) return lua_pushnumber(L, static_cast<double>(bits));
    detail::PushUInt64(L, bits);
}

// Walks the data while keeping m_at at or below m_size; the starting offset must already satisfy
// that. It does not own the bytes, so the Lua string must stay on the stack while it is in use.
class Reader {
public:
    Reader(const char* data, size_t size, size_t at) : m_data(data), m_size(size), m_at(at) {}
    size_t at() const { return m_at; }
    const char* Take(size_t n) {
        // Compares with the bytes that remain instead of adding n to m_at, since a huge length
        // read from the data could make that sum wrap.
        if (n > m_size - m_at) throw ArgError(2, "data string too short");
        const char* p = m_data + m_at;
        m_at += n;
        return p;
    }
    std::string UntilZero() {
        const void* zero = std::memchr(m_data + m_at, '\0', m_size - m_at);
        if (!zero) throw ArgError(2, "unfinished string for format 'z'");
        const size_t n = static_cast<size_t>(static_cast<const char*>(zero) - (m_data + m_at));
        std::string s(m_data + m_at, n);
        // Steps over the terminator too, though it is not part of the result. On "ab", a zero and
        // "c", it returns "ab" and the offset becomes 3.
        m_at += n + 1;
        return s;
    }

private:
    const char* m_data;
    size_t m_size;
    size_t m_at;
};

// Pushes one value (nothing for padding); the number of values pushed.
int UnpackOne(lua_State* L, Reader& in, const Item& item, bool big) {
    // Results pile up on the stack until the call returns, so room is requested for each one. The
    // second slot leaves space for the position that UnpackBody pushes last.
    if (!lua_checkstack(L, 2)) throw Error("too many results to unpack");
    switch (item.op) {
        case 'x': in.Take(1); return 0;
        case 'f': {
            const uint32_t bits = static_cast<uint32_t>(ReadBits(in.Take(4), 4, big));
            float f;
            std::memcpy(&f, &bits, 4);
            lua_pushnumber(L, static_cast<double>(f));
            return 1;
        }
        case 'd': {
            const uint64_t bits = ReadBits(in.Take(8), 8, big);
            double d;
            std::memcpy(&d, &bits, 8);
            lua_pushnumber(L, d);
            return 1;
        }
        case 'z': {
            const std::string s = in.UntilZero();
            lua_pushlstring(L, s.data(), s.size());
            return 1;
        }
        case 's': {
            // A length prefix larger than the rest of the data is refused by the Take that
            // follows. A counted field comes back in full, with its zero padding included.
            const size_t n = item.variable ? static_cast<size_t>(ReadBits(in.Take(4), 4, big)) : item.size;
            const char* p = in.Take(n);
            lua_pushlstring(L, p, n);
            return 1;
        }
        default: PushInteger(L, ReadBits(in.Take(item.size), item.size, big), item.op, item.size); return 1;
    }
}

int UnpackBody(lua_State* L) {
    Format format(detail::ReadString(L, 1));
    if (lua_type(L, 2) != LUA_TSTRING) detail::ThrowTypeError(L, 2, "string");
    size_t size = 0;
    const char* data = lua_tolstring(L, 2, &size);
    const int pos = lua_isnoneornil(L, 3) ? 1 : Check<int>(L, 3);
    // A position one past the end is allowed: with 4 bytes of data, 5 is accepted and 6 is not.
    // The position returned after reading everything can thus be passed in again.
    if (pos < 1 || static_cast<size_t>(pos - 1) > size) throw ArgError(3, "initial position out of string");
    Reader in(data, size, static_cast<size_t>(pos - 1));
    int pushed = 0;
    Item item;
    while (format.Next(item))
        for (size_t r = 0; r < item.repeat; ++r) pushed += UnpackOne(L, in, item, format.bigEndian());
    // Converts the 0-based offset to a 1-based position. "<hh" on 4 bytes returns two numbers and
    // then 5.
    lua_pushnumber(L, static_cast<double>(in.at() + 1));
    return pushed + 1;
}

int SizeBody(lua_State* L) {
    Format format(detail::ReadString(L, 1));
    size_t total = 0;
    Item item;
    while (format.Next(item)) {
        // "s" without a count is refused even though its size is 4, because that covers only the
        // prefix. For "i3 2h x 5s" the sum is 3 + 4 + 1 + 5 = 13.
        if (item.variable) throw ArgError(1, std::string("variable-length format option '") + item.op + "' has no size");
        total += item.size * item.repeat;
    }
    lua_pushnumber(L, static_cast<double>(total));
    return 1;
}

}  // namespace

// The functions share no state, so they are plain C functions without upvalues, unlike those of
// "pb".
int OpenStruct(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, &detail::Guarded<&PackBody>);
    lua_setfield(L, -2, "pack");
    lua_pushcfunction(L, &detail::Guarded<&UnpackBody>);
    lua_setfield(L, -2, "unpack");
    lua_pushcfunction(L, &detail::Guarded<&SizeBody>);
    lua_setfield(L, -2, "size");
    return 1;
}

}  // namespace lua
