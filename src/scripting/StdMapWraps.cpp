// The shared maps of the module "Std": text keys to framework objects (timelines, their output
// bindings, and per-track maps of clips). A map crosses to scripts as the one object the
// framework holds, so a script's Set or Remove changes the framework's map. m:Get(key) gives
// nil for an absent key; m:ToTable() a script table of the pairs.
#include <memory>
#include <string>

#include "lua/Bind.h"
#include "presentation/TimelineUnit.h"
#include "scripting/Wraps.h"

namespace {

template <class M>
typename M::Value Get(M& m, const std::string& key) {
    return m.Get(key);
}
template <class M>
void Set(M& m, const std::string& key, typename M::Value value) {
    m.Set(key, std::move(value));
}
template <class M>
bool ContainsKey(M& m, const std::string& key) {
    return m.ContainsKey(key);
}
template <class M>
bool Remove(M& m, const std::string& key) {
    return m.Remove(key);
}
template <class M>
int32_t Count(M& m) {
    return m.Count();
}
template <class M>
lua::Returns ToTable(M& m, lua_State* L) {
    lua_createtable(L, 0, m.Count());
    for (const auto& [k, v] : m.items()) {
        lua::Push(L, k);
        lua::Push(L, v);
        lua_rawset(L, -3);
    }
    return {1};
}

template <class M>
void RegisterMap(lua::Registrar& r, const char* name) {
    r.BeginClass<M>(name);
    r.RegFunction("New", lua::New<lua::Ctor<M>>);
    r.RegFunction("Get", lua::Method<&Get<M>>);
    r.RegFunction("Set", lua::Method<&Set<M>>);
    r.RegFunction("ContainsKey", lua::Method<&ContainsKey<M>>);
    r.RegFunction("Remove", lua::Method<&Remove<M>>);
    r.RegFunction("ToTable", lua::Method<&ToTable<M>>);
    r.RegVar("Count", lua::Getter<&Count<M>>, nullptr);
    r.EndClass();
}

}  // namespace

void Std_TextMapsWrap::Register(lua::Registrar& r) {
    RegisterMap<PlayableAssetMap>(r, "PlayableAssetMap");
    RegisterMap<PlayableBindingMap>(r, "PlayableBindingMap");
    RegisterMap<TrackClipMap>(r, "TrackClipMap");
}
