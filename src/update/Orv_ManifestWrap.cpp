/*
 * Binds Manifest and its two nested containers to Lua. A script's Parse argument is first turned
 * into a ParseSource by the Traits specialization, and the local Parse then picks the Manifest
 * overload for a path or for bytes. The other members are bound directly or through small
 * adapters.
 */
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "update/Manifest.h"

using Orv::Manifest;

namespace {

// What Parse reads: a text (or number) is always a path, a byte-array object the bytes
// themselves; nil and anything else raise.
struct ParseSource {
    // Check sets exactly one of the two, and Parse relies on that: without a path it uses bytes
    // untested.
    std::optional<std::string> path;
    const lua::ArrayBase* bytes = nullptr;  // valid for the length of the call
};

void Parse(Manifest& m, const ParseSource& src) {
    if (src.path) {
        // A std::string selects the overload that stores Path and reads the file; a string_view
        // would parse the characters themselves.
        m.Parse(*src.path);
    } else {
        const uint8_t* data = src.bytes->Bytes();
        // Views the script's array without a copy and leaves Path alone. Parsing copies what it
        // keeps into strings, so nothing refers to the array afterwards.
        m.Parse(std::span<const uint8_t>(data, src.bytes->Length()));
    }
}

using Table = Manifest::InfoTable;
using Paths = Manifest::PathArray;

std::vector<std::string> Keys(Table& t) { return t.Keys(); }
bool ContainsKey(Table& t, const std::string& key) { return t.ContainsKey(key); }

}  // namespace

// Must be declared before anything uses Traits for ParseSource, hence its place ahead of Register.
template <>
struct lua::Traits<ParseSource> {
    static ParseSource Check(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t == LUA_TSTRING || t == LUA_TNUMBER) return ParseSource{detail::ReadString(L, idx), nullptr};
        // An array whose Bytes() is null is refused here and ends in the type error below.
        if (const ArrayBase* a = detail::ToArray(L, idx); a && a->Bytes()) return ParseSource{std::nullopt, a};
        if (t == LUA_TNIL || t == LUA_TNONE) throw std::invalid_argument("Manifest.Parse: no path or data (nil)");
        // Has to throw: Check has no value to return after this point.
        detail::ThrowTypeError(L, idx, "string or byte[]");
    }
    // Says yes to any argument, which leaves the sorting of good from bad to Check and its
    // messages.
    static bool Is(lua_State*, int) { return true; }
};

void Orv_ManifestWrap::Register(lua::Registrar& r) {
    r.BeginClass<Manifest>("Manifest");
    r.RegFunction("New", lua::New<lua::Ctor<Manifest>>);
    r.RegFunction("Parse", lua::Method<&Parse>);
    r.RegFunction("Clean", lua::Method<&Manifest::Clean>);
    r.RegFunction("DeleteFile", lua::Method<&Manifest::DeleteFile>);
    r.RegVar("Version", lua::Getter<&Manifest::Version>, lua::Setter<&Manifest::Version>);
    r.RegVar("DevVersion", lua::Getter<&Manifest::DevVersion>, lua::Setter<&Manifest::DevVersion>);
    r.RegVar("ForceVersion", lua::Getter<&Manifest::ForceVersion>, lua::Setter<&Manifest::ForceVersion>);
    r.RegVar("Path", lua::Getter<&Manifest::Path>, lua::Setter<&Manifest::Path>);
    // Assigning nil is possible here and makes a later Parse raise until a table is set again; the
    // same goes for PathList.
    r.RegVar("List", lua::Getter<&Manifest::List>, lua::Setter<&Manifest::List>);
    r.RegVar("PathList", lua::Getter<&Manifest::PathList>, lua::Setter<&Manifest::PathList>);
    r.EndClass();

    // The manifest's own entry table and path list, live: what a script changes through them
    // is what the manifest holds.
    r.BeginModule("Manifest");
    r.BeginClass<Table>("InfoTable");
    r.RegFunction("New", lua::New<lua::Ctor<Table>>);
    r.RegFunction("Get", lua::Method<&Table::Get>);
    r.RegFunction("Set", lua::Method<&Table::Set>);
    r.RegFunction("Remove", lua::Method<&Table::Remove>);
    r.RegFunction("ContainsKey", lua::Method<&ContainsKey>);
    r.RegFunction("Clear", lua::Method<&Table::Clear>);
    r.RegVar("Count", lua::Getter<&Table::Count>, nullptr);
    // Each read builds a new list, so a script loop should fetch it once.
    r.RegVar("Keys", lua::Getter<&Keys>, nullptr);
    r.EndClass();
    r.BeginClass<Paths>("PathArray");
    r.RegFunction("New", lua::New<lua::Ctor<Paths>>);
    r.RegFunction("Get", lua::Method<&Paths::Get>);
    r.RegFunction("Set", lua::Method<&Paths::Set>);
    r.RegFunction("Add", lua::Method<&Paths::Add>);
    r.RegFunction("RemoveAt", lua::Method<&Paths::RemoveAt>);
    r.RegFunction("Clear", lua::Method<&Paths::Clear>);
    r.RegVar("Count", lua::Getter<&Paths::Count>, nullptr);
    r.EndClass();
    r.EndModule();
}
