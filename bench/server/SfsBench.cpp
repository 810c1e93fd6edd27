// The typed-object codec beside a hand-rolled big-endian writer and reader of the same bytes,
// and the table conversion beside cjson's encode and decode of the same table, in one binary.
// The values are fixed so that other clients' codecs can be timed on them:
//   command: {c: "hero.equip", uid: LONG 9007199254740, slot: BYTE 3, ok: BOOL true,
//             x: FLOAT 1.5, y: DOUBLE 2.25, tag: "main", n: INT 12, m: INT -5,
//             hero: {id: INT 42, name: "sword of dawn", lvl: SHORT 7, exp: LONG 1234567890123},
//             items: SFSArray of 20 INTs 0, 3, ..., 57, note: "ünïcödé text"}
//   ints:    an SFSArray of 30,000 INTs 0 to 29,999
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lua/State.h"
#include "lua/modules/Modules.h"
#include "server/RPCData.h"
#include "server/RPCDataLuaExtension.h"
#include "sfs/Data.h"

namespace {

// Builds the same command and integer list twice, once through the sfs classes and once as plain
// structs and vectors, and times encoding and decoding of each. CommandBytes and IntsBytes encode
// both forms once, abort if they differ, and supply the bytes that the decode loops read, so a
// changed value, key or field order has to be changed on both sides. The table benchmarks each
// create their own Lua state, whose stack holds the table, the cjson functions and a JSON string
// for as long as the loop runs.
const char* kNote = "\xc3\xbcn\xc3\xaf\x63\xc3\xb6\x64\xc3\xa9 text";

// The puts follow the order in which HandEncode writes its fields, because CommandBytes compares
// the two results byte for byte.
std::shared_ptr<sfs::SFSObject> Command() {
    auto o = sfs::SFSObject::NewInstance();
    o->PutUtfString("c", "hero.equip");
    o->PutLong("uid", 9007199254740);
    o->PutByte("slot", 3);
    o->PutBool("ok", true);
    // 1.5 and 2.25 are exact in binary, so the byte comparison doesn't depend on rounding.
    o->PutFloat("x", 1.5f);
    o->PutDouble("y", 2.25);
    o->PutUtfString("tag", "main");
    o->PutInt("n", 12);
    o->PutInt("m", -5);
    auto hero = sfs::SFSObject::NewInstance();
    hero->PutInt("id", 42);
    hero->PutUtfString("name", "sword of dawn");
    hero->PutShort("lvl", 7);
    hero->PutLong("exp", 1234567890123);
    o->PutSFSObject("hero", hero);
    auto items = sfs::SFSArray::NewInstance();
    for (int i = 0; i < 20; ++i) items->AddInt(i * 3);
    o->PutSFSArray("items", items);
    o->PutUtfString("note", kNote);
    return o;
}

// 30,000 elements fit the 16-bit count that HandEncodeInts writes, whose largest value is 65,535.
std::shared_ptr<sfs::SFSArray> Ints() {
    auto a = sfs::SFSArray::NewInstance();
    for (int i = 0; i < 30000; ++i) a->AddInt(i);
    return a;
}

// ---- the hand-rolled baseline: the same bytes, written and read field by field ----

struct Writer {
    // Grows by appending; callers reserve first to limit reallocation inside the timed loop.
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    // High byte first: 0x0102 goes out as 01 02. The comma operator fixes the order of the two
    // calls, and U32 and U64 build on this by sending their high half first.
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v >> 8)), U8(static_cast<uint8_t>(v)); }
    void U32(uint32_t v) { U16(static_cast<uint16_t>(v >> 16)), U16(static_cast<uint16_t>(v)); }
    void U64(uint64_t v) { U32(static_cast<uint32_t>(v >> 32)), U32(static_cast<uint32_t>(v)); }
    // A key is a 16-bit length and its bytes, with no type byte and no terminator. Reader::Key
    // relies on that, while Utf puts a type byte in front of the same layout.
    void Key(const char* k) {
        const size_t n = std::strlen(k);
        U16(static_cast<uint16_t>(n));
        out.insert(out.end(), k, k + n);
    }
    // The length counts bytes, not characters: the note has 12 characters but is written with
    // length 16. It must fit 16 bits, since the cast drops anything above.
    void Utf(const std::string& s) {
        U8(8);
        U16(static_cast<uint16_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    // Five bytes per value: -5 becomes 04 FF FF FF FB, as the cast to unsigned keeps the two's
    // complement bits.
    void Int(int32_t v) { U8(4), U32(static_cast<uint32_t>(v)); }
};

struct Hero {
    int32_t id;
    std::string name;
    int16_t lvl;
    int64_t exp;
};
struct Cmd {
    std::string c;
    int64_t uid;
    uint8_t slot;
    bool ok;
    float x;
    double y;
    std::string tag;
    int32_t n, m;
    Hero hero;
    std::vector<int32_t> items;
    std::string note;
};

// Aggregate initialisation goes by position, so reordering the fields of Cmd or Hero means
// reordering this list. The items start empty and are filled below with the multiples of 3 that
// Command uses.
Cmd CommandStruct() {
    Cmd c{"hero.equip", 9007199254740, 3, true, 1.5f, 2.25, "main", 12, -5, {42, "sword of dawn", 7, 1234567890123}, {}, kNote};
    for (int i = 0; i < 20; ++i) c.items.push_back(i * 3);
    return c;
}

std::vector<uint8_t> HandEncode(const Cmd& c) {
    Writer w;
    w.out.reserve(256);
    // Type byte, then the number of entries. The 12 is written by hand and must match the number
    // of top-level keys below, because HandDecode loops exactly that many times.
    w.U8(18), w.U16(12);
    w.Key("c"), w.Utf(c.c);
    w.Key("uid"), w.U8(5), w.U64(static_cast<uint64_t>(c.uid));
    w.Key("slot"), w.U8(2), w.U8(c.slot);
    w.Key("ok"), w.U8(1), w.U8(c.ok);
    uint32_t fx;
    // Copies the bit pattern without converting the number, so 1.5 goes out as 3F C0 00 00.
    std::memcpy(&fx, &c.x, 4);
    w.Key("x"), w.U8(6), w.U32(fx);
    uint64_t dy;
    std::memcpy(&dy, &c.y, 8);
    w.Key("y"), w.U8(7), w.U64(dy);
    w.Key("tag"), w.Utf(c.tag);
    w.Key("n"), w.Int(c.n);
    w.Key("m"), w.Int(c.m);
    // The nested object has the same header as the outer one, here with 4 entries. No byte length
    // is stored, so a reader finds its end only by reading the entries.
    w.Key("hero"), w.U8(18), w.U16(4);
    w.Key("id"), w.Int(c.hero.id);
    w.Key("name"), w.Utf(c.hero.name);
    w.Key("lvl"), w.U8(3), w.U16(static_cast<uint16_t>(c.hero.lvl));
    w.Key("exp"), w.U8(5), w.U64(static_cast<uint64_t>(c.hero.exp));
    // Array elements have no keys, but each still has its own type byte, written by Int.
    w.Key("items"), w.U8(17), w.U16(static_cast<uint16_t>(c.items.size()));
    for (int32_t v : c.items) w.Int(v);
    w.Key("note"), w.Utf(c.note);
    // A member of a local isn't moved implicitly on return; without the move the whole buffer
    // would be copied and the copy timed.
    return std::move(w.out);
}

// A cursor over bytes it doesn't own; the vector behind it has to outlive the reader. Strings are
// copied out, so decoded values don't depend on it.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    void Need(size_t n) const {
        // Compares against the bytes left instead of computing p + n, which could point past the
        // end of the buffer. Short input ends the process.
        if (static_cast<size_t>(end - p) < n) std::abort();
    }
    uint8_t U8() { return Need(1), *p++; }
    uint16_t U16() {
        Need(2);
        const uint16_t v = static_cast<uint16_t>(p[0] << 8 | p[1]);
        p += 2;
        return v;
    }
    uint32_t U32() {
        // The high half is read in its own statement because the operands of | have no fixed
        // evaluation order; with both reads in one expression the halves could be swapped. U64
        // does the same.
        const uint32_t hi = U16();
        return hi << 16 | U16();
    }
    uint64_t U64() {
        const uint64_t hi = U32();
        return hi << 32 | U32();
    }
    std::string Str(size_t n) {
        Need(n);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
    // The inner U16 takes the length and moves the cursor to the text before Str runs.
    std::string Key() { return Str(U16()); }
    std::string Utf() {
        if (U8() != 8) std::abort();
        return Str(U16());
    }
    int32_t Int() {
        if (U8() != 4) std::abort();
        return static_cast<int32_t>(U32());
    }
};

// Fields are matched by key, so their order in the input is free. Numbers in c have no initial
// value, so the input must hold every key, as the bytes from CommandBytes do. Utf and Int check
// the type byte; the other branches read past it unchecked. An unknown top-level key aborts.
Cmd HandDecode(const std::vector<uint8_t>& bytes) {
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    Cmd c;
    if (r.U8() != 18) std::abort();
    const int count = r.U16();
    for (int i = 0; i < count; ++i) {
        const std::string key = r.Key();
        if (key == "c") c.c = r.Utf();
        else if (key == "uid") r.U8(), c.uid = static_cast<int64_t>(r.U64());
        else if (key == "slot") r.U8(), c.slot = r.U8();
        else if (key == "ok") r.U8(), c.ok = r.U8() != 0;
        else if (key == "x") { r.U8(); const uint32_t u = r.U32(); std::memcpy(&c.x, &u, 4); }
        else if (key == "y") { r.U8(); const uint64_t u = r.U64(); std::memcpy(&c.y, &u, 8); }
        else if (key == "tag") c.tag = r.Utf();
        else if (key == "n") c.n = r.Int();
        else if (key == "m") c.m = r.Int();
        else if (key == "hero") {
            r.U8();
            const int hn = r.U16();
            for (int j = 0; j < hn; ++j) {
                const std::string hk = r.Key();
                // The final branch takes any key other than id, name and lvl as exp.
                if (hk == "id") c.hero.id = r.Int();
                else if (hk == "name") c.hero.name = r.Utf();
                else if (hk == "lvl") r.U8(), c.hero.lvl = static_cast<int16_t>(r.U16());
                else r.U8(), c.hero.exp = static_cast<int64_t>(r.U64());
            }
        } else if (key == "items") {
            r.U8();
            const int n = r.U16();
            c.items.reserve(static_cast<size_t>(n));
            for (int j = 0; j < n; ++j) c.items.push_back(r.Int());
        } else if (key == "note") c.note = r.Utf();
        else std::abort();
    }
    return c;
}

std::vector<uint8_t> HandEncodeInts(const std::vector<int32_t>& ints) {
    Writer w;
    // The exact size: 3 header bytes and 5 per value, 150,003 for 30,000 values, so the buffer
    // doesn't grow during encoding.
    w.out.reserve(3 + ints.size() * 5);
    w.U8(17), w.U16(static_cast<uint16_t>(ints.size()));
    for (int32_t v : ints) w.Int(v);
    return std::move(w.out);
}

std::vector<int32_t> HandDecodeInts(const std::vector<uint8_t>& bytes) {
    Reader r{bytes.data(), bytes.data() + bytes.size()};
    if (r.U8() != 17) std::abort();
    const int n = r.U16();
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(r.Int());
    return out;
}

// Both sides must agree on the bytes before any is timed.
const std::vector<uint8_t>& CommandBytes() {
    // The lambda runs on the first call only, and later callers get the same vector by reference.
    // The benchmarks call this ahead of their loops, which keeps the check out of the timing.
    static const std::vector<uint8_t> bytes = [] {
        auto ours = Command()->ToBinary();
        if (ours != HandEncode(CommandStruct())) std::abort();
        return ours;
    }();
    return bytes;
}

// Has to match Ints in length and values, or IntsBytes aborts.
std::vector<int32_t> IntList() {
    std::vector<int32_t> v(30000);
    for (int i = 0; i < 30000; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}

const std::vector<uint8_t>& IntsBytes() {
    static const std::vector<uint8_t> bytes = [] {
        auto ours = Ints()->ToBinary();
        if (ours != HandEncodeInts(IntList())) std::abort();
        return ours;
    }();
    return bytes;
}

void BM_SfsEncodeCommand(benchmark::State& st) {
    const auto cmd = Command();
    // Called just for its comparison; the result isn't needed here.
    CommandBytes();
    for (auto _ : st) benchmark::DoNotOptimize(cmd->ToBinary());
}
void BM_BaselineEncodeCommand(benchmark::State& st) {
    const Cmd cmd = CommandStruct();
    for (auto _ : st) benchmark::DoNotOptimize(HandEncode(cmd));
}
void BM_SfsDecodeCommand(benchmark::State& st) {
    const auto& bytes = CommandBytes();
    // DoNotOptimize keeps the unused result from being optimised away. Destroying the decoded
    // object falls inside the timed loop, on the baseline side too.
    for (auto _ : st) benchmark::DoNotOptimize(sfs::SFSObject::NewFromBinaryData(bytes));
}
void BM_BaselineDecodeCommand(benchmark::State& st) {
    const auto& bytes = CommandBytes();
    for (auto _ : st) benchmark::DoNotOptimize(HandDecode(bytes));
}
void BM_SfsEncodeInts30000(benchmark::State& st) {
    const auto ints = Ints();
    IntsBytes();
    for (auto _ : st) benchmark::DoNotOptimize(ints->ToBinary());
}
void BM_BaselineEncodeInts30000(benchmark::State& st) {
    const auto ints = IntList();
    for (auto _ : st) benchmark::DoNotOptimize(HandEncodeInts(ints));
}
void BM_SfsDecodeInts30000(benchmark::State& st) {
    const auto& bytes = IntsBytes();
    for (auto _ : st) benchmark::DoNotOptimize(sfs::SFSArray::NewFromBinaryData(bytes));
}
void BM_BaselineDecodeInts30000(benchmark::State& st) {
    const auto& bytes = IntsBytes();
    for (auto _ : st) benchmark::DoNotOptimize(HandDecodeInts(bytes));
}

// ---- tables: the command as a script table (uid within 32 bits, as scripts send numbers) ----

const char* kTable = R"(return {c = "hero.equip", uid = 90071, slot = 3, ok = true, x = 1, y = 2, tag = "main",
    n = 12, m = -5, hero = {id = 42, name = "sword of dawn", lvl = 7, exp = 123456},
    items = {0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57},
    note = ")" "\xc3\xbcn\xc3\xaf\x63\xc3\xb6\x64\xc3\xa9 text" R"("})";
// 12 top-level keys, 4 in hero and 20 in items make 36. Update it with the table, since the
// items-per-second figures are scaled by it.
constexpr int kTableKeys = 12 + 4 + 20;  // entries converted, nested ones included

// The int members are absolute stack indexes, not values. They stay valid only while those slots
// remain on the stack, so users push copies and pop just what they added.
struct Lua {
    lua::State state;
    lua_State* L;
    int table, encode, decode, json;
    Lua() {
        // Comes before the chunks below, which require cjson.
        lua::OpenRuntimeModules(state);
        L = state.L();
        if (luaL_dostring(L, kTable) != 0) std::abort();
        // Each chunk returns a single value, so the top of the stack is the slot that it occupies.
        table = lua_gettop(L);
        if (luaL_dostring(L, "return require('cjson').encode") != 0) std::abort();
        encode = lua_gettop(L);
        if (luaL_dostring(L, "return require('cjson').decode") != 0) std::abort();
        decode = lua_gettop(L);
        lua_pushvalue(L, encode);
        lua_pushvalue(L, table);
        // Replaces the pushed function and argument with the encoded string, so BM_CjsonDecode
        // reads cjson's own output for this table.
        lua_call(L, 1, 1);
        json = lua_gettop(L);
    }
};

void BM_SfsFromTable(benchmark::State& st) {
    Lua lua;
    Orv::RPCData data;
    for (auto _ : st) {
        // The same RPCData serves every iteration, so constructing it isn't timed.
        Orv::RPCDataLuaExtension::FromTable(data, lua.L, lua.table);
        benchmark::DoNotOptimize(data.m_sendData);
    }
    st.SetItemsProcessed(st.iterations() * kTableKeys);
}
void BM_CjsonEncode(benchmark::State& st) {
    Lua lua;
    for (auto _ : st) {
        lua_pushvalue(lua.L, lua.encode);
        lua_pushvalue(lua.L, lua.table);
        lua_call(lua.L, 1, 1);
        // Drops the result; otherwise the stack would grow by one slot per iteration until it
        // overflowed.
        lua_pop(lua.L, 1);
    }
    st.SetItemsProcessed(st.iterations() * kTableKeys);
}
void BM_SfsToTable(benchmark::State& st) {
    Lua lua;
    Orv::RPCData data;
    // Converts once before the loop, so only the way back to a table is timed.
    Orv::RPCDataLuaExtension::FromTable(data, lua.L, lua.table);
    const auto object = data.m_sendData;
    for (auto _ : st) {
        Orv::RPCDataLuaExtension::SFSObjectToTable(&data, lua.L, *object);
        lua_pop(lua.L, 1);
    }
    st.SetItemsProcessed(st.iterations() * kTableKeys);
}
void BM_CjsonDecode(benchmark::State& st) {
    Lua lua;
    for (auto _ : st) {
        lua_pushvalue(lua.L, lua.decode);
        // Pushes a copy of the string's stack slot, since lua_call consumes its argument and the
        // original is needed again.
        lua_pushvalue(lua.L, lua.json);
        lua_call(lua.L, 1, 1);
        lua_pop(lua.L, 1);
    }
    st.SetItemsProcessed(st.iterations() * kTableKeys);
}

}  // namespace

// Registration order is run order, which puts each measurement next to its baseline in the report.
BENCHMARK(BM_SfsEncodeCommand);
BENCHMARK(BM_BaselineEncodeCommand);
BENCHMARK(BM_SfsDecodeCommand);
BENCHMARK(BM_BaselineDecodeCommand);
BENCHMARK(BM_SfsEncodeInts30000);
BENCHMARK(BM_BaselineEncodeInts30000);
BENCHMARK(BM_SfsDecodeInts30000);
BENCHMARK(BM_BaselineDecodeInts30000);
BENCHMARK(BM_SfsFromTable);
BENCHMARK(BM_CjsonEncode);
BENCHMARK(BM_SfsToTable);
BENCHMARK(BM_CjsonDecode);

BENCHMARK_MAIN();
