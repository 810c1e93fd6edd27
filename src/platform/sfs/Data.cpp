/*
 * Holds keyed objects and ordered arrays of typed values and converts them to and from a tagged
 * big-endian binary form, and to JSON and an indented dump. Writing walks the tree recursively,
 * putting a one-byte type code before each value's payload; reading takes the same codes through a
 * bounds-checked cursor and builds the tree as it goes. Values added through Put and Add pass
 * CheckValue first, because the writer narrows lengths and counts without checking them again.
 * Objects keep their entries in insertion order and add a hash index of positions once they are
 * large enough, which has to be kept in step with the entries. Failures are thrown as Error, and
 * nesting is limited by the same depth check in the writer, the reader and both text forms.
 */
#include "sfs/Data.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace sfs {

namespace {

// Small objects are searched in order; beyond this many keys a hash index serves the lookups.
constexpr size_t kIndexFrom = 16;

// Being noreturn lets callers end a value-returning function or a switch case with it, as
// ReadValue and the CLASS case of CheckValue do.
[[noreturn]] void Fail(const std::string& what) { throw Error("sfs: " + what); }

// ---- writing ----

inline void W8(std::vector<uint8_t>& o, uint8_t v) { o.push_back(v); }
// High byte first, so 0x0102 is appended as 01 02 whatever the byte order of the host; Reader::U16
// reverses it.
inline void W16(std::vector<uint8_t>& o, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    o.insert(o.end(), b, b + 2);
}
inline void W32(std::vector<uint8_t>& o, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    o.insert(o.end(), b, b + 4);
}
// The high half goes first, which together with W32 gives eight bytes in big-endian order.
inline void W64(std::vector<uint8_t>& o, uint64_t v) {
    W32(o, static_cast<uint32_t>(v >> 32));
    W32(o, static_cast<uint32_t>(v));
}
inline void WBytes(std::vector<uint8_t>& o, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    o.insert(o.end(), b, b + n);
}
// The bits are copied rather than the value converted, so NaN payloads and the sign of zero
// survive a round trip. memcpy is the well-defined way to do this; reading through a cast pointer
// would break the aliasing rules.
inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline uint64_t DoubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// Declared ahead because containers and values call each other: WriteValue opens a nested
// container, whose writer calls WriteValue for its contents.
void WriteObject(std::vector<uint8_t>& o, const SFSObject& obj, int depth);
void WriteArray(std::vector<uint8_t>& o, const SFSArray& arr, int depth);

// The outermost container is depth 1 and a depth equal to kMaxDepth still passes. Besides bounding
// the recursion on the stack, this makes writing or printing a container that holds itself end in
// an Error instead of running on.
void CheckDepth(int depth) {
    if (depth > kMaxDepth) Fail("objects and arrays nested deeper than " + std::to_string(kMaxDepth));
}

// Writes the type code and then the payload. The depth is that of the container holding the value,
// so just the two container cases add one. The stored alternative must match v.type, since the
// pointer from As is dereferenced without a test.
void WriteValue(std::vector<uint8_t>& o, const SFSDataWrapper& v, int depth) {
    using T = SFSDataType;
    switch (v.type) {
    case T::NULL_: W8(o, 0); return;
    case T::BOOL: W8(o, 1); W8(o, *v.As<bool>() ? 1 : 0); return;
    // The four integer types are all held as int64_t and narrowed here to their width on the wire.
    // A SHORT of -2 goes out as FF FE and is sign-extended back to -2 on reading, while a BYTE is
    // read back unsigned, as 0 to 255.
    case T::BYTE: W8(o, 2); W8(o, static_cast<uint8_t>(*v.As<int64_t>())); return;
    case T::SHORT: W8(o, 3); W16(o, static_cast<uint16_t>(*v.As<int64_t>())); return;
    case T::INT: W8(o, 4); W32(o, static_cast<uint32_t>(*v.As<int64_t>())); return;
    case T::LONG: W8(o, 5); W64(o, static_cast<uint64_t>(*v.As<int64_t>())); return;
    case T::FLOAT: W8(o, 6); W32(o, FloatBits(*v.As<float>())); return;
    case T::DOUBLE: W8(o, 7); W64(o, DoubleBits(*v.As<double>())); return;
    case T::UTF_STRING: {
        const std::string& s = *v.As<std::string>();
        W8(o, 8);
        // The length counts bytes, not characters, and has no terminator: "abc" becomes 08 00 03
        // 61 62 63. A size that does not fit in 16 bits would be cut here and put the reader out
        // of step, so it has to be limited before this point.
        W16(o, static_cast<uint16_t>(s.size()));
        WBytes(o, s.data(), s.size());
        return;
    }
    case T::TEXT: {
        const std::string& s = *v.As<std::string>();
        W8(o, 20);
        // TEXT differs from UTF_STRING on the wire in its code and in this 32-bit length, which is
        // what lets it carry longer strings.
        W32(o, static_cast<uint32_t>(s.size()));
        WBytes(o, s.data(), s.size());
        return;
    }
    case T::BOOL_ARRAY: {
        const auto& a = *v.As<std::vector<bool>>();
        W8(o, 9);
        W16(o, static_cast<uint16_t>(a.size()));
        // vector<bool> is packed and has no byte buffer to copy, so the items are written one by
        // one, a whole byte for each.
        for (bool b : a) W8(o, b ? 1 : 0);
        return;
    }
    case T::BYTE_ARRAY: {
        const auto& a = *v.As<std::vector<uint8_t>>();
        W8(o, 10);
        // The byte array has a 32-bit count, unlike the other typed arrays with their 16-bit one,
        // and its contents can be copied in one block as single bytes have no byte order.
        W32(o, static_cast<uint32_t>(a.size()));
        WBytes(o, a.data(), a.size());
        return;
    }
    case T::SHORT_ARRAY: {
        const auto& a = *v.As<std::vector<int16_t>>();
        W8(o, 11);
        W16(o, static_cast<uint16_t>(a.size()));
        // Items go through W16 one at a time rather than as a block, because the host may store
        // them in another byte order.
        for (int16_t x : a) W16(o, static_cast<uint16_t>(x));
        return;
    }
    case T::INT_ARRAY: {
        const auto& a = *v.As<std::vector<int32_t>>();
        W8(o, 12);
        W16(o, static_cast<uint16_t>(a.size()));
        for (int32_t x : a) W32(o, static_cast<uint32_t>(x));
        return;
    }
    case T::LONG_ARRAY: {
        const auto& a = *v.As<std::vector<int64_t>>();
        W8(o, 13);
        W16(o, static_cast<uint16_t>(a.size()));
        for (int64_t x : a) W64(o, static_cast<uint64_t>(x));
        return;
    }
    case T::FLOAT_ARRAY: {
        const auto& a = *v.As<std::vector<float>>();
        W8(o, 14);
        W16(o, static_cast<uint16_t>(a.size()));
        for (float x : a) W32(o, FloatBits(x));
        return;
    }
    case T::DOUBLE_ARRAY: {
        const auto& a = *v.As<std::vector<double>>();
        W8(o, 15);
        W16(o, static_cast<uint16_t>(a.size()));
        for (double x : a) W64(o, DoubleBits(x));
        return;
    }
    case T::UTF_STRING_ARRAY: {
        const auto& a = *v.As<std::vector<std::string>>();
        W8(o, 16);
        W16(o, static_cast<uint16_t>(a.size()));
        for (const std::string& s : a) {
            // Each string carries its own 16-bit byte length after the array's count, so an empty
            // string still takes two bytes.
            W16(o, static_cast<uint16_t>(s.size()));
            WBytes(o, s.data(), s.size());
        }
        return;
    }
    // The wrapper holds a shared pointer, hence the double dereference; it must not be null, which
    // CheckValue makes sure of for values that are put or added.
    case T::SFS_ARRAY: WriteArray(o, **v.As<std::shared_ptr<SFSArray>>(), depth + 1); return;
    case T::SFS_OBJECT: WriteObject(o, **v.As<std::shared_ptr<SFSObject>>(), depth + 1); return;
    case T::CLASS: break;
    }
    // Reached for CLASS and for a type value that matches no case. No type code has been written
    // for the value by then, but the bytes of what came before it are already in the output.
    Fail("cannot encode type " + std::string(TypeName(v.type)));
}

// Layout is code 18, a 16-bit entry count, then for each entry a 16-bit key length, the key bytes
// and the value. An object with the INT 5 under "a" becomes 12 00 01 00 01 61 04 00 00 00 05 in
// hex.
void WriteObject(std::vector<uint8_t>& o, const SFSObject& obj, int depth) {
    CheckDepth(depth);
    W8(o, 18);
    W16(o, static_cast<uint16_t>(obj.Size()));
    for (const auto& [key, value] : obj.Entries()) {
        W16(o, static_cast<uint16_t>(key.size()));
        WBytes(o, key.data(), key.size());
        WriteValue(o, value, depth);
    }
}

// Same scheme as an object but with code 17 and no keys: the items follow the count directly, each
// with its own type code, so types may be mixed.
void WriteArray(std::vector<uint8_t>& o, const SFSArray& arr, int depth) {
    CheckDepth(depth);
    W8(o, 17);
    W16(o, static_cast<uint16_t>(arr.Size()));
    for (const SFSDataWrapper& v : arr.Items()) WriteValue(o, v, depth);
}

// ---- reading ----

struct Reader {
    // Start of the input; it stays put so that Offset can give positions for error messages.
    const uint8_t* begin;
    // The cursor, which stays between begin and end: the reading methods check that enough bytes
    // are left before they move it.
    const uint8_t* p;
    // One past the last byte.
    const uint8_t* end;

    size_t Offset() const { return static_cast<size_t>(p - begin); }
    size_t Left() const { return static_cast<size_t>(end - p); }
    void Need(size_t n) const {
        if (Left() < n) [[unlikely]]
            Short(n);
    }
    // Kept out of line so that building the message does not swell each of the many reads that
    // call Need.
    [[noreturn, gnu::noinline]] void Short(size_t n) const {
        Fail("data ends at byte " + std::to_string(Offset()) + ", " + std::to_string(n) + " more needed");
    }
    // A count of items of at least `each` bytes apiece must fit in what is left.
    void NeedItems(size_t count, size_t each) const {
        // Dividing what is left avoids the overflow that multiplying count by each could cause.
        // With 39 bytes left and 8-byte items the quotient is 4, so a count of 5 is refused.
        // Callers do this before reserving memory, which keeps a false count from causing a large
        // allocation.
        if (count > Left() / each)
            Fail("count " + std::to_string(count) + " at byte " + std::to_string(Offset()) + " exceeds the " +
                 std::to_string(Left()) + " bytes left");
    }
    uint8_t U8() {
        Need(1);
        return *p++;
    }
    uint16_t U16() {
        Need(2);
        const uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
        p += 2;
        return v;
    }
    uint32_t U32() {
        Need(4);
        // The bytes are widened to uint32_t before the shift, as a plain byte would become a
        // signed int and a top byte of 0x80 or more would be shifted into its sign bit.
        const uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        p += 4;
        return v;
    }
    uint64_t U64() {
        // The high half is read in a statement of its own. In a single expression the two U32
        // calls could run in either order, and each moves the cursor.
        const uint64_t hi = U32();
        return (hi << 32) | U32();
    }
    std::string Str(size_t n) {
        // Checked before the string is built, so a length larger than the input fails without
        // allocating anything.
        Need(n);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
    // A UTF string's length: read signed, so 0x8000 and above are refused.
    size_t UtfLength() {
        const auto n = static_cast<int16_t>(U16());
        // The length is already consumed, so stepping back two bytes makes the message name where
        // it starts.
        if (n < 0) Fail("negative string length at byte " + std::to_string(Offset() - 2));
        return static_cast<size_t>(n);
    }
};

}  // namespace

// The decoder fills objects and arrays in place: what it reads is within the field limits by
// construction, so the puts' checks are not repeated.
struct Decoder {
    // The two body readers start just after the container's type code, which the caller has
    // consumed, and depth is the level of the container being read. ReadValueInto starts at the
    // type code itself, and its depth is that of the container around the value.
    static std::shared_ptr<SFSObject> ReadObjectBody(Reader& r, int depth);
    static std::shared_ptr<SFSArray> ReadArrayBody(Reader& r, int depth);
    static void ReadValueInto(Reader& r, SFSDataWrapper& out, int depth);
};

namespace {

// Reads a 16-bit count and then that many items through the callback. The parameter each is the
// smallest size an item can have on the wire, not always its exact size: string items pass 2, for
// their length field alone.
template <class E, class F>
std::vector<E> ReadTyped(Reader& r, size_t each, F read) {
    const size_t n = r.U16();
    r.NeedItems(n, each);
    std::vector<E> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(read());
    return out;
}

bool ReadBool(Reader& r) {
    const uint8_t b = r.U8();
    // Bytes other than 0 and 1 are refused rather than taken as true, so a bool that is accepted
    // encodes back to the same byte.
    if (b > 1) Fail("bool byte " + std::to_string(b) + " at byte " + std::to_string(r.Offset() - 1));
    return b == 1;
}

// Decodes the payload for a type code that has already been read. The position of that code comes
// in as a separate argument because the cursor has moved past it and the message for an unknown
// code needs it.
SFSDataWrapper ReadValue(Reader& r, uint8_t code, size_t at, int depth) {
    using T = SFSDataType;
    switch (code) {
    // A null has no payload; its type code is the whole encoding.
    case 0: return {};
    case 1: return {T::BOOL, ReadBool(r)};
    case 2: return {T::BYTE, int64_t{r.U8()}};
    // The cast to int16_t comes before the widening so that the sign carries over: FF FE gives -2,
    // where widening the unsigned value would give 65534. INT does the same through int32_t.
    case 3: return {T::SHORT, int64_t{static_cast<int16_t>(r.U16())}};
    case 4: return {T::INT, int64_t{static_cast<int32_t>(r.U32())}};
    case 5: return {T::LONG, static_cast<int64_t>(r.U64())};
    case 6: {
        const uint32_t u = r.U32();
        float f;
        // The reverse of FloatBits: the integer read in wire order is copied into the float bit
        // for bit.
        std::memcpy(&f, &u, 4);
        return {T::FLOAT, f};
    }
    case 7: {
        const uint64_t u = r.U64();
        double d;
        std::memcpy(&d, &u, 8);
        return {T::DOUBLE, d};
    }
    case 8: return {T::UTF_STRING, r.Str(r.UtfLength())};
    case 20: return {T::TEXT, r.Str(r.U32())};
    case 9: return {T::BOOL_ARRAY, ReadTyped<bool>(r, 1, [&] { return ReadBool(r); })};
    case 10: {
        const size_t n = r.U32();
        // The whole block is checked before the copy, since this branch moves the cursor itself
        // instead of going through Str or U8.
        r.Need(n);
        std::vector<uint8_t> a(r.p, r.p + n);
        r.p += n;
        return {T::BYTE_ARRAY, std::move(a)};
    }
    case 11: return {T::SHORT_ARRAY, ReadTyped<int16_t>(r, 2, [&] { return static_cast<int16_t>(r.U16()); })};
    case 12: return {T::INT_ARRAY, ReadTyped<int32_t>(r, 4, [&] { return static_cast<int32_t>(r.U32()); })};
    case 13: return {T::LONG_ARRAY, ReadTyped<int64_t>(r, 8, [&] { return static_cast<int64_t>(r.U64()); })};
    case 14:
        return {T::FLOAT_ARRAY, ReadTyped<float>(r, 4, [&] {
                    const uint32_t u = r.U32();
                    float f;
                    std::memcpy(&f, &u, 4);
                    return f;
                })};
    case 15:
        return {T::DOUBLE_ARRAY, ReadTyped<double>(r, 8, [&] {
                    const uint64_t u = r.U64();
                    double d;
                    std::memcpy(&d, &u, 8);
                    return d;
                })};
    case 16:
        return {T::UTF_STRING_ARRAY, ReadTyped<std::string>(r, 2, [&] { return r.Str(r.UtfLength()); })};
    // The nested container is one level deeper than the one holding it, and its body reader checks
    // that level before it reads anything.
    case 17: return {T::SFS_ARRAY, Decoder::ReadArrayBody(r, depth + 1)};
    case 18: return {T::SFS_OBJECT, Decoder::ReadObjectBody(r, depth + 1)};
    default: break;
    }
    Fail("unknown type code " + std::to_string(code) + " at byte " + std::to_string(at));
}

}  // namespace

// Fills a slot that already exists instead of returning a value, which spares a temporary and a
// move for bools and integers. If a read throws halfway, the slot may have its new type and its
// old data, but the exception also discards the object being built.
void Decoder::ReadValueInto(Reader& r, SFSDataWrapper& out, int depth) {
    using T = SFSDataType;
    // Taken before the code is consumed, so an error points at the code itself.
    const size_t at = r.Offset();
    const uint8_t code = r.U8();
    // The scalars in place; everything else through ReadValue.
    switch (code) {
    case 1: out.type = T::BOOL; out.data.emplace<bool>(ReadBool(r)); return;
    case 2: out.type = T::BYTE; out.data.emplace<int64_t>(r.U8()); return;
    case 3: out.type = T::SHORT; out.data.emplace<int64_t>(static_cast<int16_t>(r.U16())); return;
    case 4: out.type = T::INT; out.data.emplace<int64_t>(static_cast<int32_t>(r.U32())); return;
    case 5: out.type = T::LONG; out.data.emplace<int64_t>(static_cast<int64_t>(r.U64())); return;
    default: out = ReadValue(r, code, at, depth); return;
    }
}

std::shared_ptr<SFSObject> Decoder::ReadObjectBody(Reader& r, int depth) {
    CheckDepth(depth);
    const size_t n = r.U16();
    r.NeedItems(n, 3);  // key length and a type code at least
    auto obj = SFSObject::NewInstance();
    // Done after the count has been checked against the input. It also keeps the entries from
    // moving while they are filled, so the slot reference passed to ReadValueInto stays good.
    obj->m_entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t klen = r.U16();
        if (klen > kMaxKeyBytes) Fail("key of " + std::to_string(klen) + " bytes at byte " + std::to_string(r.Offset() - 2));
        r.Need(klen);
        // The view points into the input buffer, so looking for an earlier entry with this key
        // makes no copy here; a string is built when the entry is new.
        const std::string_view key(reinterpret_cast<const char*>(r.p), klen);
        r.p += klen;
        // A repeated key keeps its first place and takes the later value.
        if (auto* existing = const_cast<SFSDataWrapper*>(obj->Find(key))) {
            ReadValueInto(r, *existing, depth);
            continue;
        }
        // The entry is appended with an empty value first and filled in place, so the key is
        // already stored when its value is decoded.
        obj->m_entries.emplace_back(std::string(key), SFSDataWrapper{});
        ReadValueInto(r, obj->m_entries.back().second, depth);
        // The index is empty until the entry count reaches kIndexFrom, when Reindex adds all
        // entries so far; from then on each new key is added singly. With 20 distinct keys, the
        // 16th builds the index and the last four are emplaced. Skipping this step would make Find
        // miss the new key.
        if (!obj->m_index.empty()) obj->m_index.emplace(obj->m_entries.back().first, obj->m_entries.size() - 1);
        else if (obj->m_entries.size() == kIndexFrom) obj->Reindex();
    }
    return obj;
}

std::shared_ptr<SFSArray> Decoder::ReadArrayBody(Reader& r, int depth) {
    CheckDepth(depth);
    // Read as signed, unlike an object's count, so 0x8000 and above fail instead of being taken as
    // 32768 or more items.
    const auto count = static_cast<int16_t>(r.U16());
    if (count < 0) Fail("negative array count at byte " + std::to_string(r.Offset() - 2));
    const auto n = static_cast<size_t>(count);
    // An item takes at least its one-byte type code, which is all a null has.
    r.NeedItems(n, 1);
    auto arr = SFSArray::NewInstance();
    arr->m_items.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = r.Offset();
        const uint8_t code = r.U8();
        // INT, the common element, constructed in place; the rest through ReadValue.
        if (code == 4) arr->m_items.push_back({SFSDataType::INT, int64_t{static_cast<int32_t>(r.U32())}});
        else arr->m_items.push_back(ReadValue(r, code, at, depth));
    }
    return arr;
}

namespace {

// Consumes the leading type code of a document, leaving the cursor where the body readers expect
// it.
void ExpectType(Reader& r, uint8_t code, const char* what) {
    const uint8_t got = r.U8();
    if (got != code) Fail(std::string("expected ") + what + " (type " + std::to_string(code) + "), got type " +
                          std::to_string(got));
}

// ---- texts ----

void AppendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, res.ptr);
}
// A separate overload because the shortest form depends on the type: 0.1f prints as 0.1, but
// widened to double first it would print as 0.10000000149011612.
void AppendNumber(std::string& out, float f) {
    if (!std::isfinite(f)) {
        out += "null";
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    out.append(buf, res.ptr);
}
template <class I>
void AppendInt(std::string& out, I v) {
    // Large enough for a 64-bit integer, which needs at most 20 characters with its sign. to_chars
    // adds no terminator, so the text ends at res.ptr.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// The next code point of UTF-8 text, or U+FFFD for a byte that starts no valid sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    // The index must be within the text on entry. It moves past the whole sequence on success and
    // by one byte on failure, so decoding picks up again at the next byte and a caller's loop
    // keeps advancing.
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    // The first byte gives the length, its data bits and the smallest code point that needs that
    // length. C0, C1 and F5 upward are left out because they cannot start a valid sequence. As an
    // example, E2 82 AC starts with 2, goes to 0x82 and ends as 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, cp = b0 & 0x07, min = 0x10000;
    // A sequence cut off by the end of the text is replaced byte by byte: a final E2 82 gives two
    // replacement characters.
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 would give 0, below the minimum of 0x800), values past the
    // Unicode range, and surrogates, which are not valid in UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Writes four hex digits from the top down, so 0xE9 becomes 00E9 after the prefix. The unit must
// fit in 16 bits, as higher bits are dropped.
void AppendEscapeUnit(std::string& out, uint32_t unit) {
    static const char* kHex = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// The output is plain ASCII whatever the input: printable characters are copied, and the rest
// become short escapes or hex units. The loop has no step of its own, so every branch has to
// advance the index.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\b': out += "\\b"; ++i; continue;
        case '\f': out += "\\f"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        const auto u = static_cast<uint8_t>(c);
        // DEL (127) falls outside this range, so it is escaped along with the control characters
        // that have no short form.
        if (u >= 32 && u <= 126) {
            out += c;
            ++i;
            continue;
        }
        const uint32_t cp = NextCodePoint(s, i);
        if (cp >= 0x10000) {
            // Code points above 0xFFFF need a UTF-16 surrogate pair. For 0x1F600 the remainder is
            // 0xF600: its top bits give 0x3D and so D83D, its low ten bits give 0x200 and so DE00.
            AppendEscapeUnit(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendEscapeUnit(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendEscapeUnit(out, cp);
        }
    }
    out += '"';
}

void AppendJsonObject(std::string& out, const SFSObject& obj, int depth);
void AppendJsonArray(std::string& out, const SFSArray& arr, int depth);

// Puts commas between items and leaves the writing of each one to the callback, so typed arrays
// and SFSArray share it. An empty list gives [].
template <class V, class F>
void AppendJsonList(std::string& out, const V& items, F each) {
    out += '[';
    bool first = true;
    for (const auto& x : items) {
        if (!first) out += ',';
        first = false;
        each(x);
    }
    out += ']';
}

void AppendJsonValue(std::string& out, const SFSDataWrapper& v, int depth) {
    using T = SFSDataType;
    switch (v.type) {
    case T::NULL_: out += "null"; return;
    case T::BOOL: out += *v.As<bool>() ? "true" : "false"; return;
    case T::BYTE: case T::SHORT: case T::INT: case T::LONG: AppendInt(out, *v.As<int64_t>()); return;
    case T::FLOAT: AppendNumber(out, *v.As<float>()); return;
    case T::DOUBLE: AppendNumber(out, *v.As<double>()); return;
    case T::UTF_STRING: case T::TEXT: AppendJsonString(out, *v.As<std::string>()); return;
    case T::BOOL_ARRAY: AppendJsonList(out, *v.As<std::vector<bool>>(), [&](bool b) { out += b ? "true" : "false"; }); return;
    // Goes through AppendInt so that a byte appears as a number; appending it directly would add
    // it as a character.
    case T::BYTE_ARRAY: AppendJsonList(out, *v.As<std::vector<uint8_t>>(), [&](uint8_t b) { AppendInt(out, b); }); return;
    case T::SHORT_ARRAY: AppendJsonList(out, *v.As<std::vector<int16_t>>(), [&](int16_t x) { AppendInt(out, x); }); return;
    case T::INT_ARRAY: AppendJsonList(out, *v.As<std::vector<int32_t>>(), [&](int32_t x) { AppendInt(out, x); }); return;
    case T::LONG_ARRAY: AppendJsonList(out, *v.As<std::vector<int64_t>>(), [&](int64_t x) { AppendInt(out, x); }); return;
    case T::FLOAT_ARRAY: AppendJsonList(out, *v.As<std::vector<float>>(), [&](float x) { AppendNumber(out, x); }); return;
    case T::DOUBLE_ARRAY: AppendJsonList(out, *v.As<std::vector<double>>(), [&](double x) { AppendNumber(out, x); }); return;
    case T::UTF_STRING_ARRAY:
        AppendJsonList(out, *v.As<std::vector<std::string>>(), [&](const std::string& s) { AppendJsonString(out, s); });
        return;
    case T::SFS_ARRAY: AppendJsonArray(out, **v.As<std::shared_ptr<SFSArray>>(), depth + 1); return;
    case T::SFS_OBJECT: AppendJsonObject(out, **v.As<std::shared_ptr<SFSObject>>(), depth + 1); return;
    case T::CLASS: break;
    }
    // A type without a JSON form turns into null here, where the binary writer throws for it.
    out += "null";
}

// Members come out in entry order. Integer types, and likewise UTF_STRING and TEXT, look the same
// in JSON, so the exact types cannot be recovered from this text.
void AppendJsonObject(std::string& out, const SFSObject& obj, int depth) {
    CheckDepth(depth);
    out += '{';
    bool first = true;
    for (const auto& [key, value] : obj.Entries()) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJsonValue(out, value, depth);
    }
    out += '}';
}

void AppendJsonArray(std::string& out, const SFSArray& arr, int depth) {
    CheckDepth(depth);
    AppendJsonList(out, arr.Items(), [&](const SFSDataWrapper& v) { AppendJsonValue(out, v, depth); });
}

void AppendDumpObject(std::string& out, const SFSObject& obj, int depth);
void AppendDumpArray(std::string& out, const SFSArray& arr, int depth);

// The dump: one line per value, "(type) key: value", nested values indented by a tab.
void AppendDumpValue(std::string& out, const SFSDataWrapper& v, int depth) {
    using T = SFSDataType;
    // A single string is added raw, without quotes or escapes, so one with line breaks spreads
    // over several lines. The default case borrows the JSON form, which means that strings inside
    // a UTF_STRING_ARRAY do appear quoted and escaped.
    switch (v.type) {
    case T::SFS_OBJECT: AppendDumpObject(out, **v.As<std::shared_ptr<SFSObject>>(), depth + 1); return;
    case T::SFS_ARRAY: AppendDumpArray(out, **v.As<std::shared_ptr<SFSArray>>(), depth + 1); return;
    case T::UTF_STRING: case T::TEXT: out += *v.As<std::string>(); return;
    default: AppendJsonValue(out, v, depth); return;
    }
}

// The depth must not be negative, since the conversion to size_t would make it enormous. The
// callers pass depth - 1 at the least, and the outermost container has depth 1.
void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }

// Entries are indented by the object's own depth and the closing brace by one less, which lines it
// up with the line that opened it. An outermost object with the INT 5 under "a" gives an opening
// brace, a line of a tab and "(INT) a: 5", then a brace at the margin.
void AppendDumpObject(std::string& out, const SFSObject& obj, int depth) {
    CheckDepth(depth);
    out += "{\n";
    for (const auto& [key, value] : obj.Entries()) {
        Indent(out, depth);
        out += '(';
        out += TypeName(value.type);
        out += ") ";
        out += key;
        out += ": ";
        AppendDumpValue(out, value, depth);
        out += '\n';
    }
    Indent(out, depth - 1);
    out += '}';
}

void AppendDumpArray(std::string& out, const SFSArray& arr, int depth) {
    CheckDepth(depth);
    out += "[\n";
    for (const SFSDataWrapper& value : arr.Items()) {
        Indent(out, depth);
        out += '(';
        out += TypeName(value.type);
        out += ") ";
        AppendDumpValue(out, value, depth);
        out += '\n';
    }
    Indent(out, depth - 1);
    out += ']';
}

// The shared limit check for typed arrays, whose count is a 16-bit field on the wire.
template <class V>
void CheckCount(const V& items, size_t max, SFSDataType type) {
    if (items.size() > max)
        Fail(std::string(TypeName(type)) + " of " + std::to_string(items.size()) + " items exceeds " +
             std::to_string(max));
}

}  // namespace

const char* TypeName(SFSDataType type) {
    // Indexed by the numeric value of the type, so the order must follow the enum. The positions
    // also agree with the type codes used on the wire, with SFS_ARRAY at 17, SFS_OBJECT at 18 and
    // TEXT at 20.
    static const char* const kNames[] = {"NULL",         "BOOL",         "BYTE",       "SHORT",       "INT",
                                         "LONG",         "FLOAT",        "DOUBLE",     "UTF_STRING",  "BOOL_ARRAY",
                                         "BYTE_ARRAY",   "SHORT_ARRAY",  "INT_ARRAY",  "LONG_ARRAY",  "FLOAT_ARRAY",
                                         "DOUBLE_ARRAY", "UTF_STRING_ARRAY", "SFS_ARRAY", "SFS_OBJECT", "CLASS",
                                         "TEXT"};
    const auto i = static_cast<size_t>(type);
    return i < std::size(kNames) ? kNames[i] : "UNKNOWN";
}

// Checks what the binary form can hold before a value is stored. It looks at this value alone and
// does not descend into nested containers: their contents were checked as they were added, and
// depth is not known until the tree is written.
void CheckValue(const SFSDataWrapper& v) {
    using T = SFSDataType;
    switch (v.type) {
    case T::UTF_STRING:
        if (v.As<std::string>()->size() > kMaxUtfBytes)
            Fail("UTF_STRING of " + std::to_string(v.As<std::string>()->size()) + " bytes exceeds " +
                 std::to_string(kMaxUtfBytes) + " (use TEXT)");
        return;
    case T::TEXT:
        if (v.As<std::string>()->size() > UINT32_MAX) Fail("TEXT too long");
        return;
    case T::BYTE_ARRAY:
        if (v.As<std::vector<uint8_t>>()->size() > UINT32_MAX) Fail("BYTE_ARRAY too long");
        return;
    case T::BOOL_ARRAY: CheckCount(*v.As<std::vector<bool>>(), kMaxTypedCount, v.type); return;
    case T::SHORT_ARRAY: CheckCount(*v.As<std::vector<int16_t>>(), kMaxTypedCount, v.type); return;
    case T::INT_ARRAY: CheckCount(*v.As<std::vector<int32_t>>(), kMaxTypedCount, v.type); return;
    case T::LONG_ARRAY: CheckCount(*v.As<std::vector<int64_t>>(), kMaxTypedCount, v.type); return;
    case T::FLOAT_ARRAY: CheckCount(*v.As<std::vector<float>>(), kMaxTypedCount, v.type); return;
    case T::DOUBLE_ARRAY: CheckCount(*v.As<std::vector<double>>(), kMaxTypedCount, v.type); return;
    case T::UTF_STRING_ARRAY: {
        const auto& a = *v.As<std::vector<std::string>>();
        CheckCount(a, kMaxTypedCount, v.type);
        for (const std::string& s : a)
            if (s.size() > kMaxUtfBytes)
                Fail("UTF_STRING_ARRAY item of " + std::to_string(s.size()) + " bytes exceeds " +
                     std::to_string(kMaxUtfBytes));
        return;
    }
    case T::SFS_ARRAY:
    case T::SFS_OBJECT: {
        // The named putters turn a null pointer into a NULL entry before it gets here, so this
        // catches a null wrapped by hand, which the writers would otherwise dereference.
        const bool null = v.type == T::SFS_ARRAY ? !*v.As<std::shared_ptr<SFSArray>>() : !*v.As<std::shared_ptr<SFSObject>>();
        if (null) Fail(std::string("null ") + TypeName(v.type));
        return;
    }
    case T::CLASS: Fail("the CLASS type is not supported");
    default: return;
    }
}

// ---- SFSObject ----

std::shared_ptr<SFSObject> SFSObject::NewFromBinaryData(const uint8_t* data, size_t size) {
    // The cursor borrows the buffer for the length of the call, and keys and strings are copied
    // out of it, so the caller may free it afterwards. Bytes that follow the object are not looked
    // at.
    Reader r{data, data, data + size};
    ExpectType(r, 18, "an object");
    return Decoder::ReadObjectBody(r, 1);
}

std::vector<uint8_t> SFSObject::ToBinary() const {
    std::vector<uint8_t> out;
    AppendBinary(out);
    return out;
}

// Adds to the end of the buffer and keeps what it already holds, so a caller can put a header in
// first.
void SFSObject::AppendBinary(std::vector<uint8_t>& out) const { WriteObject(out, *this, 1); }

std::string SFSObject::GetDump() const {
    std::string out;
    AppendDumpObject(out, *this, 1);
    return out;
}

std::string SFSObject::ToJson() const {
    std::string out;
    AppendJsonObject(out, *this, 1);
    return out;
}

// An index that is not empty covers every entry, so a miss there is final and needs no scan. The
// pointer returned leads into the entry list and must not be kept across a change to the object.
const SFSDataWrapper* SFSObject::Find(std::string_view key) const {
    if (!m_index.empty()) {
        auto it = m_index.find(std::string(key));
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    for (const auto& e : m_entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// Rebuilds the index from scratch. Below kIndexFrom it is left empty, which is also the sign for
// Find to scan the entries in order.
void SFSObject::Reindex() {
    m_index.clear();
    if (m_entries.size() < kIndexFrom) return;
    m_index.reserve(m_entries.size());
    // The index stores positions rather than pointers, so they stay right when the entry list
    // grows and moves its storage.
    for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].first, i);
}

std::vector<std::string> SFSObject::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& e : m_entries) keys.push_back(e.first);
    return keys;
}

bool SFSObject::RemoveElement(std::string_view key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            // Erasing shifts the later entries down by one and makes their indexed positions
            // wrong, so the index is rebuilt. Going from 16 keys to 15 drops it altogether.
            Reindex();
            return true;
        }
    }
    return false;
}

void SFSObject::Put(std::string key, SFSDataWrapper value) {
    if (key.size() > kMaxKeyBytes)
        Fail("key of " + std::to_string(key.size()) + " bytes exceeds " + std::to_string(kMaxKeyBytes));
    // The key and value are checked before anything changes, so a refused put leaves the object as
    // it was.
    CheckValue(value);
    // Replacing keeps the entry's place in the order and needs no index update. It comes before
    // the limit on keys, so a full object still accepts new values for the keys it has.
    if (auto* existing = const_cast<SFSDataWrapper*>(Find(key))) {
        *existing = std::move(value);
        return;
    }
    if (m_entries.size() >= kMaxTypedCount) Fail("object of more than " + std::to_string(kMaxTypedCount) + " keys");
    m_entries.emplace_back(std::move(key), std::move(value));
    // Uses the stored key because the parameter has been moved from by now. As in the decoder, a
    // live index gains the one entry, and reaching kIndexFrom builds it.
    if (!m_index.empty()) m_index.emplace(m_entries.back().first, m_entries.size() - 1);
    else if (m_entries.size() == kIndexFrom) Reindex();
}

// No value is stored as a NULL entry, so the key still exists; an empty string is a value and
// stays a UTF_STRING.
void SFSObject::PutUtfString(std::string key, std::optional<std::string> v) {
    if (v) Put(std::move(key), {SFSDataType::UTF_STRING, std::move(*v)});
    else PutNull(std::move(key));
}
void SFSObject::PutText(std::string key, std::optional<std::string> v) {
    if (v) Put(std::move(key), {SFSDataType::TEXT, std::move(*v)});
    else PutNull(std::move(key));
}
void SFSObject::PutSFSArray(std::string key, std::shared_ptr<SFSArray> v) {
    if (v) Put(std::move(key), {SFSDataType::SFS_ARRAY, std::move(v)});
    else PutNull(std::move(key));
}
// The object shares ownership of the child and does not copy it, so later changes to the child
// show up here too.
void SFSObject::PutSFSObject(std::string key, std::shared_ptr<SFSObject> v) {
    if (v) Put(std::move(key), {SFSDataType::SFS_OBJECT, std::move(v)});
    else PutNull(std::move(key));
}

// A missing key, a value of another type and a stored false all give false; use Find to tell them
// apart.
bool SFSObject::GetBool(std::string_view key) const {
    const SFSDataWrapper* v = Find(key);
    return v && v->type == SFSDataType::BOOL && *v->As<bool>();
}
// Works for BYTE, SHORT, INT and LONG alike, since all of them are held as int64_t. A missing key,
// a null or a FLOAT gives the fallback, with no conversion.
int64_t SFSObject::GetInteger(std::string_view key, int64_t fallback) const {
    const SFSDataWrapper* v = Find(key);
    const int64_t* i = v ? v->As<int64_t>() : nullptr;
    return i ? *i : fallback;
}
// Accepts TEXT as well, because both string types are held as std::string. The result is a copy
// and is empty for a missing key or another type.
std::optional<std::string> SFSObject::GetUtfString(std::string_view key) const {
    const SFSDataWrapper* v = Find(key);
    const std::string* s = v ? v->As<std::string>() : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
}
// Returns a pointer into the stored value instead of a copy, so it must not be kept after the
// object changes or goes away.
const std::vector<uint8_t>* SFSObject::GetByteArray(std::string_view key) const {
    const SFSDataWrapper* v = Find(key);
    return v ? v->As<std::vector<uint8_t>>() : nullptr;
}
// Hands out a share in the stored child, so changes made through it are seen by this object. Null
// stands for a missing key as well as for a value of another type.
std::shared_ptr<SFSObject> SFSObject::GetSFSObject(std::string_view key) const {
    const SFSDataWrapper* v = Find(key);
    const auto* o = v ? v->As<std::shared_ptr<SFSObject>>() : nullptr;
    return o ? *o : nullptr;
}
std::shared_ptr<SFSArray> SFSObject::GetSFSArray(std::string_view key) const {
    const SFSDataWrapper* v = Find(key);
    const auto* a = v ? v->As<std::shared_ptr<SFSArray>>() : nullptr;
    return a ? *a : nullptr;
}

// Order counts: the same keys and values put in a different order compare as unequal. The index is
// left out, as it follows from the entries.
bool SFSObject::operator==(const SFSObject& o) const { return m_entries == o.m_entries; }

// ---- SFSArray ----

std::shared_ptr<SFSArray> SFSArray::NewFromBinaryData(const uint8_t* data, size_t size) {
    Reader r{data, data, data + size};
    ExpectType(r, 17, "an array");
    return Decoder::ReadArrayBody(r, 1);
}

std::vector<uint8_t> SFSArray::ToBinary() const {
    std::vector<uint8_t> out;
    AppendBinary(out);
    return out;
}

// Starts at depth 1 as an object does, so an array can be the outermost container of a document.
void SFSArray::AppendBinary(std::vector<uint8_t>& out) const { WriteArray(out, *this, 1); }

std::string SFSArray::GetDump() const {
    std::string out;
    AppendDumpArray(out, *this, 1);
    return out;
}

std::string SFSArray::ToJson() const {
    std::string out;
    AppendJsonArray(out, *this, 1);
    return out;
}

// Checks the value and the item count before appending, so a refused item leaves the array
// unchanged.
void SFSArray::Add(SFSDataWrapper value) {
    CheckValue(value);
    if (m_items.size() >= kMaxArrayCount) Fail("SFS_ARRAY of more than " + std::to_string(kMaxArrayCount) + " items");
    m_items.push_back(std::move(value));
}

// An absent string still takes up a place as a null, so the positions of later items do not shift.
void SFSArray::AddUtfString(std::optional<std::string> v) {
    if (v) Add({SFSDataType::UTF_STRING, std::move(*v)});
    else AddNull();
}
void SFSArray::AddText(std::optional<std::string> v) {
    if (v) Add({SFSDataType::TEXT, std::move(*v)});
    else AddNull();
}
void SFSArray::AddSFSArray(std::shared_ptr<SFSArray> v) {
    if (v) Add({SFSDataType::SFS_ARRAY, std::move(v)});
    else AddNull();
}
void SFSArray::AddSFSObject(std::shared_ptr<SFSObject> v) {
    if (v) Add({SFSDataType::SFS_OBJECT, std::move(v)});
    else AddNull();
}

bool SFSArray::operator==(const SFSArray& o) const { return m_items == o.m_items; }

// Structural equality; floats compare by bits, so NaN equals itself and -0 differs from 0.
bool operator==(const SFSDataWrapper& a, const SFSDataWrapper& b) {
    // Types are compared before values, so a BYTE 5 and an INT 5 differ, as do a UTF_STRING and a
    // TEXT with the same characters. Past this line both sides hold the same alternative, which is
    // why b is dereferenced below without a test.
    if (a.type != b.type) return false;
    if (const auto* x = a.As<float>()) return FloatBits(*x) == FloatBits(*b.As<float>());
    if (const auto* x = a.As<double>()) return DoubleBits(*x) == DoubleBits(*b.As<double>());
    if (const auto* x = a.As<std::vector<float>>()) {
        const auto& y = *b.As<std::vector<float>>();
        if (x->size() != y.size()) return false;
        // Compared item by item because the vector's own equality would use float comparison, in
        // which NaN is unequal to itself.
        for (size_t i = 0; i < y.size(); ++i)
            if (FloatBits((*x)[i]) != FloatBits(y[i])) return false;
        return true;
    }
    if (const auto* x = a.As<std::vector<double>>()) {
        const auto& y = *b.As<std::vector<double>>();
        if (x->size() != y.size()) return false;
        for (size_t i = 0; i < y.size(); ++i)
            if (DoubleBits((*x)[i]) != DoubleBits(y[i])) return false;
        return true;
    }
    if (const auto* x = a.As<std::shared_ptr<SFSObject>>()) {
        const auto& y = *b.As<std::shared_ptr<SFSObject>>();
        // Compares contents, where the default at the end would compare just the pointers. The
        // first test settles a shared child at once and also makes two nulls equal; a single null
        // is unequal.
        return *x == y || (*x && y && **x == *y);
    }
    if (const auto* x = a.As<std::shared_ptr<SFSArray>>()) {
        const auto& y = *b.As<std::shared_ptr<SFSArray>>();
        return *x == y || (*x && y && **x == *y);
    }
    return a.data == b.data;
}

}  // namespace sfs
