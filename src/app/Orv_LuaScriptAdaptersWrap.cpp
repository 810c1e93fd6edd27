// The script adapters as scripts see them (module "Orv").
#include "app/LuaScriptAdapters.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using namespace Orv;

// Registers the scroller adapter under its listview interface. The query methods are bound too, so
// a script can call them itself on an adapter it holds.
void Orv_LuaEnhanceScrollerDelegateWrap::Register(lua::Registrar& r) {
    using D = LuaEnhanceScrollerDelegate;
    r.BeginClass<D, listview::IScrollerDelegate>("LuaEnhanceScrollerDelegate");
    r.RegFunction("Create", lua::Function<&D::Create>);
    r.RegFunction("GetNumberOfCells", lua::Method<&D::GetNumberOfCells>);
    r.RegFunction("GetCellViewSize", lua::Method<&D::GetCellViewSize>);
    r.RegFunction("GetCellView", lua::Method<&D::GetCellView>);
    // The constructor form takes one script function, so New needs a function argument here, while
    // the grid adapter below is constructed with none.
    r.RegFunction("New", lua::New<lua::Ctor<D, lua::FunctionRef>>);
    r.EndClass();
}

void Orv_LuaGridScrollerDelegateWrap::Register(lua::Registrar& r) {
    using D = LuaGridScrollerDelegate;
    r.BeginClass<D, IGridScrollerDelegate>("LuaGridScrollerDelegate");
    r.RegFunction("Create", lua::Function<&D::Create>);
    r.RegFunction("GetNumberOfGrids", lua::Method<&D::GetNumberOfGrids>);
    r.RegFunction("GridAt", lua::Method<&D::GridAt>);
    // Takes no arguments; Create is registered beside it as a separate way to obtain an adapter.
    r.RegFunction("New", lua::New<lua::Ctor<D>>);
    r.EndClass();
}

// No New is registered for this adapter, so Create is the one way this table offers to make it.
void Orv_LuaUILongTouchDelegateWrap::Register(lua::Registrar& r) {
    using D = LuaUILongTouchDelegate;
    r.BeginClass<D, UILongTouchDelegate>("LuaUILongTouchDelegate");
    r.RegFunction("Create", lua::Function<&D::Create>);
    // Scripts look the method up by this exact string, so its spelling is part of the script
    // interface.
    r.RegFunction("OnLongClickExectute", lua::Method<&D::OnLongClickExectute>);
    r.RegFunction("OnLongClickEnter", lua::Method<&D::OnLongClickEnter>);
    r.RegFunction("OnLongClickExit", lua::Method<&D::OnLongClickExit>);
    r.EndClass();
}
