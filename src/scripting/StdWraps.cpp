// The standard library's module "Std": the string dictionary (insertion order, unique keys,
// values may be nil) that the native library, the Java side and the scripts share.
#include <stdexcept>

#include "collections/StringDictionary.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/DictionayExtension.h"

using collections::StringDictionary;

namespace {

const std::string& KeyOf(const std::optional<std::string>& key, const char* member) {
    if (!key) throw std::invalid_argument(std::string("Std.StringDictionary.") + member + ": the key is nil");
    return *key;
}

void Add(StringDictionary& d, const std::optional<std::string>& key, const std::optional<std::string>& value) {
    d.Add(KeyOf(key, "Add"), value);
}

// The value of a key; a key that is absent raises (ContainsKey tells first).
std::optional<std::string> Get(StringDictionary& d, const std::optional<std::string>& key) {
    const auto* v = d.Find(KeyOf(key, "Get"));
    if (!v) throw std::out_of_range("The given key was not present in the dictionary: " + *key);
    return *v;
}

void Set(StringDictionary& d, const std::optional<std::string>& key, const std::optional<std::string>& value) {
    d.Set(KeyOf(key, "Set"), value);
}

bool ContainsKey(StringDictionary& d, const std::optional<std::string>& key) { return key && d.ContainsKey(*key); }
bool Remove(StringDictionary& d, const std::optional<std::string>& key) { return key && d.Remove(*key); }
int32_t Count(StringDictionary& d) { return static_cast<int32_t>(d.Count()); }

// The iterator of Pairs: upvalue 1 the dictionary object, upvalue 2 the next place.
int NextPair(lua_State* L) {
    auto* d = lua::detail::ReadObject<StringDictionary>(L, lua_upvalueindex(1));
    const auto i = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(2)));
    if (!d || i >= d->Count()) return 0;
    lua_pushnumber(L, static_cast<lua_Number>(i + 1));
    lua_replace(L, lua_upvalueindex(2));
    const auto& [key, value] = d->At(i);
    lua::Push(L, key);
    lua::Push(L, value);
    return 2;
}

// for key, value in dict:Pairs() do ... end, in insertion order.
lua::Returns Pairs(StringDictionary&, lua_State* L) {
    lua_pushvalue(L, 1);
    lua_pushnumber(L, 0);
    lua_pushcclosure(L, lua::Raw<&NextPair>, 2);
    return {1};
}

}  // namespace

void Std_StringDictionaryWrap::Register(lua::Registrar& r) {
    r.BeginClass<StringDictionary>("StringDictionary");
    r.RegFunction("New", lua::New<lua::Ctor<StringDictionary>>);
    r.RegFunction("Add", lua::Method<&Add>);
    r.RegFunction("Get", lua::Method<&Get>);
    r.RegFunction("Set", lua::Method<&Set>);
    r.RegFunction("ContainsKey", lua::Method<&ContainsKey>);
    r.RegFunction("Remove", lua::Method<&Remove>);
    r.RegFunction("Pairs", lua::Method<&Pairs>);
    r.RegFunction("ToTable", lua::Method<&Orv::DictionayExtension::ToTable>);
    r.RegVar("Count", lua::Getter<&Count>, nullptr);
    r.EndClass();
}
