// The plain text-to-text map as scripts see it (module Std), with the framework's ToTable.
#include <map>
#include <stdexcept>
#include <string>

#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/DictionayExtension.h"

namespace {

using TextMap = std::map<std::string, std::string>;

// Looks the key up with find because operator[] would insert an empty value for a missing key;
// here a missing key throws and the map stays as it was.
std::string GetItem(TextMap& m, const std::string& key) {
    auto it = m.find(key);
    if (it == m.end()) throw std::out_of_range("the key \"" + key + "\" is not in the dictionary");
    return it->second;
}
// Inserts or overwrites, in contrast to Add: once the key a holds 1, SetItem with 2 stores 2,
// while Add with 2 throws and leaves the 1 in place.
void SetItem(TextMap& m, const std::string& key, const std::string& value) { m[key] = value; }
void Add(TextMap& m, const std::string& key, const std::string& value) {
    if (!m.emplace(key, value).second) throw std::invalid_argument("the key \"" + key + "\" is already in the dictionary");
}
bool ContainsKey(TextMap& m, const std::string& key) { return m.count(key) != 0; }
bool Remove(TextMap& m, const std::string& key) { return m.erase(key) != 0; }
int Count(TextMap& m) { return static_cast<int>(m.size()); }
lua::TableRef ToTable(TextMap& m) { return Orv::DictionayExtension::ToTable(m); }

}  // namespace

// The functions above take the map as their first parameter, which lets lua::Method bind them like
// members of the class. Count gets no setter, so it is read-only for scripts.
void Std_Dictionary_string_stringWrap::Register(lua::Registrar& r) {
    r.BeginClass<TextMap>("Dictionary_string_string");
    r.RegFunction("New", lua::New<lua::Ctor<TextMap>>);
    r.RegFunction("get_Item", lua::Method<&GetItem>);
    r.RegFunction("set_Item", lua::Method<&SetItem>);
    r.RegFunction("Add", lua::Method<&Add>);
    r.RegFunction("ContainsKey", lua::Method<&ContainsKey>);
    r.RegFunction("Remove", lua::Method<&Remove>);
    r.RegFunction("ToTable", lua::Method<&ToTable>);
    r.RegVar("Count", lua::Getter<&Count>, nullptr);
    r.EndClass();
}
