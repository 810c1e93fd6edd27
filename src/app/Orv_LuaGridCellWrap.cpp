// LuaGridCell and LuaEnhancedScrollerCellView as scripts see them (module "Orv").
#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaGridCell.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::LuaEnhancedScrollerCellView;
using Orv::LuaGridCell;

namespace {

// One template serves both classes in this file; each registration instantiates it for its own
// type. It takes the lua_State as a parameter, so the pairs go to the state that made the call.
template <class T>
void AllVarBind(T& self, lua_State* L) {
    self.AllVarBind(L);
}

using ScrollerPtr = std::shared_ptr<listview::Scroller>;
using CellViewPtr = std::shared_ptr<listview::ScrollerCellView>;

// Gen has two forms, so each gets a named wrapper whose address can be listed as an overload. Both
// give the result as a pointer to the base listview::ScrollerCellView.
CellViewPtr Gen(const ScrollerPtr& scroller, const std::string& path) { return LuaEnhancedScrollerCellView::Gen(scroller, path); }
// The form with a callback takes it by value and moves it into Gen.
CellViewPtr GenWith(const ScrollerPtr& scroller, const std::string& path, LuaEnhancedScrollerCellView::GenCallback::Ptr cb) {
    return LuaEnhancedScrollerCellView::Gen(scroller, path, std::move(cb));
}

}  // namespace

void Orv_LuaGridCellWrap::Register(lua::Registrar& r) {
    // Names Orv::GridCell as the base class, so a cell registered here also counts as a GridCell.
    r.BeginClass<LuaGridCell, Orv::GridCell>("LuaGridCell");
    r.RegFunction("CleanFunction", lua::Function<&LuaGridCell::CleanFunction>);
    // The three create functions are bound by address with no short forms, so a C++ default
    // argument, if one is declared, does not carry over to scripts.
    r.RegFunction("Create", lua::Function<&LuaGridCell::Create>);
    r.RegFunction("CreateAsync", lua::Function<&LuaGridCell::CreateAsync>);
    r.RegFunction("CreateAsyncBehaviour", lua::Function<&LuaGridCell::CreateAsyncBehaviour>);
    r.RegFunction("Init", lua::Method<&LuaGridCell::Init>);
    r.RegFunction("RefreshGridCell", lua::Method<&LuaGridCell::RefreshGridCell>);
    // The explicit template argument picks the LuaGridCell instantiation, whose first parameter
    // serves as the object the method is called on.
    r.RegFunction("AllVarBind", lua::Method<&AllVarBind<LuaGridCell>>);
    r.RegFunction("SetHandler", lua::Method<&LuaGridCell::SetHandler>);
    r.RegFunction("ClearAllBinding", lua::Method<&LuaGridCell::ClearAllBinding>);
    r.RegFunction("ClearNoneBinding", lua::Method<&LuaGridCell::ClearNoneBinding>);
    r.RegVar("luaClassName", lua::Getter<&LuaGridCell::luaClassName>, lua::Setter<&LuaGridCell::luaClassName>);
    r.RegVar("prefabName", lua::Getter<&LuaGridCell::prefabName>, lua::Setter<&LuaGridCell::prefabName>);
    // The null setter makes the index readable but not assignable from scripts, unlike the two
    // names above it.
    r.RegVar("GridIndex", lua::Getter<&LuaGridCell::GridIndex>, nullptr);
    r.EndClass();
}

void Orv_LuaEnhancedScrollerCellViewWrap::Register(lua::Registrar& r) {
    using V = LuaEnhancedScrollerCellView;
    r.BeginClass<V, listview::ScrollerCellView>("LuaEnhancedScrollerCellView");
    r.RegFunction("Create", lua::Function<&V::Create>);
    r.RegFunction("CreateAsync", lua::Function<&V::CreateAsync>);
    r.RegFunction("CreateAsyncBehaviour", lua::Function<&V::CreateAsyncBehaviour>);
    // Gen(scroller, path) fits the first wrapper, and Gen(scroller, path, cb) the second.
    r.RegFunction("Gen", lua::Overloads<&Gen, &GenWith>);
    r.RegFunction("Init", lua::Method<&V::Init>);
    r.RegFunction("SetHandler", lua::Method<&V::SetHandler>);
    r.RegFunction("RefreshCellView", lua::Method<&V::RefreshCellView>);
    r.RegFunction("AllVarBind", lua::Method<&AllVarBind<V>>);
    r.RegFunction("ClearAllBinding", lua::Method<&V::ClearAllBinding>);
    r.RegFunction("ClearNoneBinding", lua::Method<&V::ClearNoneBinding>);
    r.RegVar("luaClassName", lua::Getter<&V::luaClassName>, lua::Setter<&V::luaClassName>);
    r.RegVar("prefabName", lua::Getter<&V::prefabName>, lua::Setter<&V::prefabName>);
    // DataIndex and CellIndex are separate properties, both registered without a setter, so
    // scripts can read a cell's position but not move it by assignment.
    r.RegVar("DataIndex", lua::Getter<&V::DataIndex>, nullptr);
    r.RegVar("CellIndex", lua::Getter<&V::CellIndex>, nullptr);
    r.EndClass();
}
