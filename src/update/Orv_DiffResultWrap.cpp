/*
 * Registers DiffResult with the Lua side so that scripts can build one, add entries and read them
 * back.
 */
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "update/Manifest.h"

using Orv::DiffResult;

namespace {
// A copy of the list; its entries are the manifest's own objects.
std::vector<Orv::Manifest::InfoPtr> GetInfo(DiffResult& d) { return d.GetInfo(); }
}  // namespace

void Orv_DiffResultWrap::Register(lua::Registrar& r) {
    r.BeginClass<DiffResult>("DiffResult");
    r.RegFunction("New", lua::New<lua::Ctor<DiffResult>>);
    r.RegFunction("AddInfo", lua::Method<&DiffResult::AddInfo>);
    r.RegFunction("Get", lua::Method<&DiffResult::Get>);
    // Variables with a null setter, so they are read-only; GetInfo is one of them despite its
    // name, and each read copies the list.
    r.RegVar("Count", lua::Getter<&DiffResult::Count>, nullptr);
    r.RegVar("TotalBytes", lua::Getter<&DiffResult::TotalBytes>, nullptr);
    r.RegVar("GetInfo", lua::Getter<&GetInfo>, nullptr);
    r.EndClass();
}
