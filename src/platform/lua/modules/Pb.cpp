// The "pb" module: protocol buffers from a descriptor set, with no generated code.
//   pb.load(bytes)        -> true, or false and a message: adds the files of a serialized
//                            FileDescriptorSet (dependencies first, as protoc --include_imports
//                            writes them); files already loaded are skipped
//   pb.encode(type, tbl)  -> bytes of the message `type` (full name) made from the table
//   pb.decode(type, bytes)-> table, or nil and a message when the bytes do not parse
//   pb.clear()            -> forgets every loaded file
// Tables use field names as keys; repeated fields are arrays, map fields tables; enums are
// numbers (names are accepted when encoding); 64-bit fields decode as numbers when exact, else
// as int64/uint64 values. Fields that are not set are absent from decoded tables.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "lua/Guard.h"
#include "lua/Stack.h"
#include "lua/modules/Modules.h"

namespace lua {

namespace {

namespace gpb = google::protobuf;
using Field = gpb::FieldDescriptor;

// Nesting limit shared by encoding and decoding. The outermost message is at depth 0 and only a
// depth above this value is refused, so messages may sit up to 64 levels below it. Map entries do
// not count as a level of their own.
constexpr int kMaxDepth = 64;

// The per-state pool and factory; the factory's prototypes point into the pool.
struct Registry {
    // Must stay declared before the factory: members are destroyed in reverse order, so the
    // factory goes while the descriptors it uses still exist, and its initializer can already read
    // pool.get().
    std::unique_ptr<gpb::DescriptorPool> pool = std::make_unique<gpb::DescriptorPool>();
    std::unique_ptr<gpb::DynamicMessageFactory> factory = std::make_unique<gpb::DynamicMessageFactory>(pool.get());

    // Replaces the contents but keeps the Registry object, so the closures that reach it through
    // the box go on working. The old factory has to go before the old pool; replacing the pool
    // first would free descriptors that prototypes still point to.
    void Clear() {
        factory.reset();
        pool = std::make_unique<gpb::DescriptorPool>();
        factory = std::make_unique<gpb::DynamicMessageFactory>(pool.get());
    }
};

// The block Lua allocates for the userdata. Lua frees that memory without running a C++
// destructor, so the box holds a bare pointer and RegistryGc deletes the Registry.
struct RegistryBox {
    Registry* registry;
};

// Upvalue 1 is the box that SetClosure binds, so this works only inside functions made there.
Registry& Self(lua_State* L) { return *static_cast<RegistryBox*>(lua_touserdata(L, lua_upvalueindex(1)))->registry; }

class Collector : public gpb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& file, const std::string& element, const gpb::Message*, ErrorLocation,
                  const std::string& message) override {
        // One bad file can raise several errors; only the first is kept, for the message that
        // pb.load returns.
        if (text.empty()) text = file + ": " + element + ": " + message;
    }
    std::string text;
};

// Looks the type up by its full name, without a leading dot, and makes an empty message from the
// factory's prototype. The caller owns the message but must destroy it before the factory goes,
// because it relies on the factory's type data.
std::unique_ptr<gpb::Message> NewMessage(Registry& r, const std::string& type) {
    const gpb::Descriptor* d = r.pool->FindMessageTypeByName(type);
    if (!d) throw Error("unknown message type '" + type + "'");
    return std::unique_ptr<gpb::Message>(r.factory->GetPrototype(d)->New());
}

// Encoding ------------------------------------------------------------------------------------

void Fill(lua_State* L, int table, gpb::Message& m, Registry& r, int depth);

// Both bounds are inclusive. The uint32 case uses this too, since int64 covers 0 to 4294967295; a
// -1 there is refused instead of wrapping to 4294967295.
int64_t SignedValue(lua_State* L, int idx, int64_t lo, int64_t hi) {
    const int64_t v = detail::ReadInt64(L, idx);
    if (v < lo || v > hi) detail::ThrowNoInteger(idx);
    return v;
}

// Returns null in just one case: a number that an open enum does not define, which Store then
// writes as a raw number. A Lua string is taken as a value name even if it looks numeric, so "1"
// is not read as value 1.
const gpb::EnumValueDescriptor* EnumValue(lua_State* L, int idx, const Field* f) {
    const gpb::EnumDescriptor* e = f->enum_type();
    if (lua_type(L, idx) == LUA_TSTRING) {
        const gpb::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, idx));
        if (!v) throw Error("no value '" + std::string(lua_tostring(L, idx)) + "' in enum " + e->full_name());
        return v;
    }
    const int n = Check<int>(L, idx);
    const gpb::EnumValueDescriptor* v = e->FindValueByNumber(n);
    // An open (proto3) enum keeps unknown numbers; a closed one cannot hold them.
    if (!v && f->file()->syntax() != gpb::FileDescriptor::SYNTAX_PROTO3)
        throw Error("no value " + std::to_string(n) + " in enum " + e->full_name());
    return v;
}

// Stores the value at idx into field f (appending when the field is repeated).
void Store(lua_State* L, int idx, gpb::Message& m, const Field* f, Registry& r, int depth) {
    // Set and Add are separate reflection calls, so each case reads and checks the Lua value first
    // and then picks one by whether the field is repeated.
    const gpb::Reflection* rf = m.GetReflection();
    const bool add = f->is_repeated();
    switch (f->cpp_type()) {
        case Field::CPPTYPE_INT32: {
            const auto v = static_cast<int32_t>(SignedValue(L, idx, INT32_MIN, INT32_MAX));
            return add ? rf->AddInt32(&m, f, v) : rf->SetInt32(&m, f, v);
        }
        case Field::CPPTYPE_UINT32: {
            const auto v = static_cast<uint32_t>(SignedValue(L, idx, 0, UINT32_MAX));
            return add ? rf->AddUInt32(&m, f, v) : rf->SetUInt32(&m, f, v);
        }
        case Field::CPPTYPE_INT64: {
            const int64_t v = detail::ReadInt64(L, idx);
            return add ? rf->AddInt64(&m, f, v) : rf->SetInt64(&m, f, v);
        }
        case Field::CPPTYPE_UINT64: {
            const uint64_t v = detail::ReadUInt64(L, idx);
            return add ? rf->AddUInt64(&m, f, v) : rf->SetUInt64(&m, f, v);
        }
        case Field::CPPTYPE_DOUBLE: {
            const double v = detail::ReadNumber(L, idx);
            return add ? rf->AddDouble(&m, f, v) : rf->SetDouble(&m, f, v);
        }
        case Field::CPPTYPE_FLOAT: {
            const float v = detail::NarrowToFloat(detail::ReadNumber(L, idx));
            return add ? rf->AddFloat(&m, f, v) : rf->SetFloat(&m, f, v);
        }
        case Field::CPPTYPE_BOOL: {
            const bool v = Check<bool>(L, idx);
            return add ? rf->AddBool(&m, f, v) : rf->SetBool(&m, f, v);
        }
        case Field::CPPTYPE_STRING: {
            if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) detail::ThrowTypeError(L, idx, "string");
            std::string v = detail::ReadString(L, idx);
            return add ? rf->AddString(&m, f, std::move(v)) : rf->SetString(&m, f, std::move(v));
        }
        case Field::CPPTYPE_ENUM: {
            // A null descriptor means an unknown number in an open enum. SetEnum and AddEnum need
            // a descriptor, so that number goes through the EnumValue variants, which take a plain
            // int.
            if (const gpb::EnumValueDescriptor* v = EnumValue(L, idx, f)) return add ? rf->AddEnum(&m, f, v) : rf->SetEnum(&m, f, v);
            const int n = Check<int>(L, idx);
            return add ? rf->AddEnumValue(&m, f, n) : rf->SetEnumValue(&m, f, n);
        }
        case Field::CPPTYPE_MESSAGE: {
            if (!lua_istable(L, idx)) detail::ThrowTypeError(L, idx, "table");
            // The submessage belongs to m and is created with the same factory as its parent. It
            // exists even when the Lua table is empty, so {} still marks a single message field as
            // present.
            gpb::Message* sub = add ? rf->AddMessage(&m, f, r.factory.get()) : rf->MutableMessage(&m, f, r.factory.get());
            return Fill(L, idx, *sub, r, depth + 1);
        }
    }
}

// A map field is a repeated field of entry messages, with the key as field 1 and the value as
// field 2. A table {a = 5} therefore adds one entry whose key is "a" and whose value is 5. The
// table index must be absolute, because the loop pushes onto the stack.
void StoreMap(lua_State* L, int table, gpb::Message& m, const Field* f, Registry& r, int depth) {
    const Field* key = f->message_type()->FindFieldByNumber(1);
    const Field* value = f->message_type()->FindFieldByNumber(2);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        gpb::Message* entry = m.GetReflection()->AddMessage(&m, f, r.factory.get());
        const int top = lua_gettop(L);
        // After lua_next the key lies just below the value. Absolute indexes are passed because
        // storing a message value pushes more onto the stack.
        Store(L, top - 1, *entry, key, r, depth);
        Store(L, top, *entry, value, r, depth);
        // Removes the value only; the key has to stay on top for lua_next to find the following
        // pair.
        lua_pop(L, 1);
    }
}

void StoreField(lua_State* L, int idx, gpb::Message& m, const Field* f, Registry& r, int depth) {
    // The order of the tests matters: a map also counts as repeated, so it has to be split off
    // before the array loop. An empty table adds nothing, which leaves the field unset.
    if (!f->is_repeated()) return Store(L, idx, m, f, r, depth);
    if (!lua_istable(L, idx)) detail::ThrowTypeError(L, idx, "table");
    if (f->is_map()) return StoreMap(L, idx, m, f, r, depth);
    // Only elements 1 to n are read, so other keys in the table are ignored. Lua defines this
    // length clearly only for arrays without nil holes.
    const int n = static_cast<int>(lua_objlen(L, idx));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, idx, i);
        Store(L, lua_gettop(L), m, f, r, depth);
        lua_pop(L, 1);
    }
}

// Raw reads only, so no script code runs while messages are half built.
void Fill(lua_State* L, int table, gpb::Message& m, Registry& r, int depth) {
    // Also ends the recursion for a table that contains itself, which would otherwise go on until
    // the C stack ran out.
    if (depth > kMaxDepth) throw Error("message nesting deeper than " + std::to_string(kMaxDepth));
    // Each level keeps its current field value, and perhaps a map key or an array element, on the
    // stack while deeper levels run. Lua guarantees a C function only 20 free slots, so every
    // level asks for more.
    if (!lua_checkstack(L, 8)) throw Error("stack overflow while encoding");
    const gpb::Descriptor* d = m.GetDescriptor();
    // Walks the fields of the type, not the keys of the table, so a key that names no field is
    // silently ignored.
    for (int i = 0; i < d->field_count(); ++i) {
        const Field* f = d->field(i);
        lua_pushlstring(L, f->name().data(), f->name().size());
        lua_rawget(L, table);
        if (!lua_isnil(L, -1)) {
            try {
                StoreField(L, lua_gettop(L), m, f, r, depth);
            } catch (const ArgError& e) {
                // Adds the full field name, such as "pkg.Msg.id", to a message that would
                // otherwise only speak of a stack index. The new exception is an Error, so the
                // Fill of an enclosing message does not wrap it again and the innermost field is
                // the one named.
                throw Error("field '" + f->full_name() + "': " + e.what());
            }
        }
        lua_pop(L, 1);
    }
}

// Decoding ------------------------------------------------------------------------------------

void PushMessage(lua_State* L, const gpb::Message& m, int depth);

// A double holds each integer up to 2^53 (9007199254740992) in magnitude. The next one,
// 9007199254740993, would round to its neighbour, so values beyond the limit take the int64 form.
void PushInteger64(lua_State* L, int64_t v) {
    if (v >= -(int64_t{1} << 53) && v <= (int64_t{1} << 53)) return lua_pushnumber(L, static_cast<double>(v));
    detail::PushInt64(L, v);
}

void PushUnsigned64(lua_State* L, uint64_t v) {
    if (v <= (uint64_t{1} << 53)) return lua_pushnumber(L, static_cast<double>(v));
    detail::PushUInt64(L, v);
}

// Pushes field f's value (element i of a repeated field, or the single value when i < 0).
void PushValue(lua_State* L, const gpb::Message& m, const Field* f, int i, int depth) {
    // Reflection has separate getters for single and repeated fields, and using the wrong kind is
    // a fatal usage error in protobuf. That is why callers pass -1, not 0, for a single field.
    const gpb::Reflection* rf = m.GetReflection();
    const bool rep = i >= 0;
    switch (f->cpp_type()) {
        case Field::CPPTYPE_INT32: return lua_pushnumber(L, rep ? rf->GetRepeatedInt32(m, f, i) : rf->GetInt32(m, f));
        case Field::CPPTYPE_UINT32: return lua_pushnumber(L, rep ? rf->GetRepeatedUInt32(m, f, i) : rf->GetUInt32(m, f));
        case Field::CPPTYPE_INT64: return PushInteger64(L, rep ? rf->GetRepeatedInt64(m, f, i) : rf->GetInt64(m, f));
        case Field::CPPTYPE_UINT64: return PushUnsigned64(L, rep ? rf->GetRepeatedUInt64(m, f, i) : rf->GetUInt64(m, f));
        case Field::CPPTYPE_DOUBLE: return lua_pushnumber(L, rep ? rf->GetRepeatedDouble(m, f, i) : rf->GetDouble(m, f));
        // Widening keeps the float's exact value, so a field set to 0.1 comes back as about
        // 0.10000000149, not as the Lua number 0.1.
        case Field::CPPTYPE_FLOAT: return lua_pushnumber(L, rep ? rf->GetRepeatedFloat(m, f, i) : rf->GetFloat(m, f));
        case Field::CPPTYPE_BOOL: return lua_pushboolean(L, (rep ? rf->GetRepeatedBool(m, f, i) : rf->GetBool(m, f)) ? 1 : 0);
        // Reads the plain number, not the descriptor, so values unknown to an open enum come
        // through as well.
        case Field::CPPTYPE_ENUM: return lua_pushnumber(L, rep ? rf->GetRepeatedEnumValue(m, f, i) : rf->GetEnumValue(m, f));
        case Field::CPPTYPE_STRING: {
            const std::string s = rep ? rf->GetRepeatedString(m, f, i) : rf->GetString(m, f);
            return lua_pushlstring(L, s.data(), s.size());
        }
        case Field::CPPTYPE_MESSAGE: return PushMessage(L, rep ? rf->GetRepeatedMessage(m, f, i) : rf->GetMessage(m, f), depth + 1);
    }
}

void PushField(lua_State* L, const gpb::Message& m, const Field* f, int depth) {
    if (!f->is_repeated()) return PushValue(L, m, f, -1, depth);
    const gpb::Reflection* rf = m.GetReflection();
    const int n = rf->FieldSize(m, f);
    // Sizes the array part for lists and the hash part for maps, to avoid regrowing the table
    // while it is filled.
    lua_createtable(L, f->is_map() ? 0 : n, f->is_map() ? n : 0);
    for (int i = 0; i < n; ++i) {
        if (f->is_map()) {
            const gpb::Message& entry = rf->GetRepeatedMessage(m, f, i);
            // Key and value are single fields of the entry message, hence the index -1. They are
            // pushed in the order lua_rawset expects, with the table left at -3.
            PushValue(L, entry, entry.GetDescriptor()->FindFieldByNumber(1), -1, depth);
            PushValue(L, entry, entry.GetDescriptor()->FindFieldByNumber(2), -1, depth);
            lua_rawset(L, -3);
        } else {
            PushValue(L, m, f, i, depth);
            // Protobuf counts elements from 0 and Lua from 1, so element 0 lands at index 1.
            lua_rawseti(L, -2, i + 1);
        }
    }
}

void PushMessage(lua_State* L, const gpb::Message& m, int depth) {
    if (depth > kMaxDepth || !lua_checkstack(L, 8)) throw Error("message nesting too deep to decode");
    std::vector<const Field*> fields;
    // ListFields reports only present fields and non-empty repeated ones. A proto3 number without
    // explicit presence that equals 0 is therefore missing from the table, even if the sender
    // assigned it.
    m.GetReflection()->ListFields(m, &fields);
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (const Field* f : fields) {
        lua_pushlstring(L, f->name().data(), f->name().size());
        PushField(L, m, f, depth);
        lua_rawset(L, -3);
    }
}

// The functions ---------------------------------------------------------------------------------

int LoadBody(lua_State* L) {
    Registry& r = Self(L);
    if (lua_type(L, 1) != LUA_TSTRING) detail::ThrowTypeError(L, 1, "string");
    size_t n = 0;
    const char* data = lua_tolstring(L, 1, &n);
    gpb::FileDescriptorSet set;
    std::string failure;
    if (!set.ParseFromArray(data, static_cast<int>(n))) failure = "not a serialized FileDescriptorSet";
    // Stops at the first failure. Files built before it stay in the pool, so a load that returns
    // false may still have added part of the set.
    for (int i = 0; failure.empty() && i < set.file_size(); ++i) {
        const gpb::FileDescriptorProto& file = set.file(i);
        // The match is by file name alone, without comparing contents. A changed definition under
        // a name already loaded takes effect only after pb.clear.
        if (r.pool->FindFileByName(file.name())) continue;
        Collector errors;
        if (!r.pool->BuildFileCollectingErrors(file, &errors)) failure = errors.text.empty() ? "cannot build " + file.name() : errors.text;
    }
    lua_pushboolean(L, failure.empty() ? 1 : 0);
    if (failure.empty()) return 1;
    lua_pushlstring(L, failure.data(), failure.size());
    return 2;
}

int EncodeBody(lua_State* L) {
    Registry& r = Self(L);
    const std::string type = detail::ReadString(L, 1);
    // An unknown type or a bad field value leaves by exception, in contrast to pb.load, which
    // reports failure through its results. The unique_ptr frees the half-filled message in that
    // case.
    if (!lua_istable(L, 2)) detail::ThrowTypeError(L, 2, "table");
    std::unique_ptr<gpb::Message> m = NewMessage(r, type);
    Fill(L, 2, *m, r, 0);
    std::string out;
    if (!m->SerializeToString(&out)) throw Error("cannot encode message '" + type + "' (required fields missing?)");
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int DecodeBody(lua_State* L) {
    Registry& r = Self(L);
    const std::string type = detail::ReadString(L, 1);
    if (lua_type(L, 2) != LUA_TSTRING) detail::ThrowTypeError(L, 2, "string");
    size_t n = 0;
    const char* data = lua_tolstring(L, 2, &n);
    std::unique_ptr<gpb::Message> m = NewMessage(r, type);
    // Parsing also fails when a proto2 required field is missing, not only on malformed bytes. An
    // unknown type name never gets this far, as NewMessage throws.
    if (!m->ParseFromArray(data, static_cast<int>(n))) {
        lua_pushnil(L);
        const std::string why = "cannot decode message '" + type + "'";
        lua_pushlstring(L, why.data(), why.size());
        return 2;
    }
    PushMessage(L, *m, 0);
    return 1;
}

int ClearBody(lua_State* L) {
    Self(L).Clear();
    return 0;
}

int RegistryGc(lua_State* L) {
    auto* box = static_cast<RegistryBox*>(lua_touserdata(L, 1));
    // Deleting null does nothing, so this also copes with a box whose Registry was never created,
    // and with a second call.
    delete box->registry;
    box->registry = nullptr;
    return 0;
}

// Expects the module table on top of the stack and the box at an absolute index. Each closure
// keeps the box as its upvalue, so the Registry lives until the last of the functions is
// collected.
void SetClosure(lua_State* L, int registry, const char* name, lua_CFunction fn) {
    lua_pushvalue(L, registry);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
}

int OpenBody(lua_State* L) {
    auto* box = static_cast<RegistryBox*>(lua_newuserdata(L, sizeof(RegistryBox)));
    // The pointer is nulled before the metatable is attached, and the Registry is created after
    // it. If a step in between fails, the collector finds either null or a pointer it can delete,
    // never uninitialised memory.
    box->registry = nullptr;
    lua_newtable(L);
    lua_pushcfunction(L, &RegistryGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    box->registry = new Registry();
    const int registry = lua_gettop(L);
    lua_newtable(L);
    SetClosure(L, registry, "load", &detail::Guarded<&LoadBody>);
    SetClosure(L, registry, "encode", &detail::Guarded<&EncodeBody>);
    SetClosure(L, registry, "decode", &detail::Guarded<&DecodeBody>);
    SetClosure(L, registry, "clear", &detail::Guarded<&ClearBody>);
    return 1;
}

}  // namespace

// Each call builds its own Registry, so types loaded through one module table are unknown to
// another.
int OpenPb(lua_State* L) { return detail::Guarded<&OpenBody>(L); }

}  // namespace lua
