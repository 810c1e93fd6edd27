// The grid scroller and its cell as scripts see them (module Orv).
#include "app/LuaGridCell.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/GridScroller.h"

using Orv::GridCell;
using Orv::GridScroller;

namespace {

// GetGridByPrefab has two forms with different results: this one returns the cell, the one below
// takes a callback and returns an int32_t. A free function for each gives the binding two distinct
// addresses to take, with the scroller as first parameter so that scripts can still call them on
// the object.
std::shared_ptr<GridCell> FillByPrefab(GridScroller& g, const std::string& name) { return g.GetGridByPrefab(name); }
int32_t FillByPrefabWith(GridScroller& g, const std::string& name, GridScroller::GridCallback::Ptr callback) {
    return g.GetGridByPrefab(name, callback);
}

}  // namespace

void Orv_GridScrollerWrap::Register(lua::Registrar& r) {
    r.BeginClass<GridScroller, listview::Scroller>("GridScroller");
    r.RegFunction("StopScrollImdy", lua::Method<&GridScroller::StopScrollImdy>);
    r.RegFunction("RunScrollImdy", lua::Method<&GridScroller::RunScrollImdy>);
    r.RegFunction("GetNumberOfCells", lua::Method<&GridScroller::GetNumberOfCells>);
    r.RegFunction("GetCellViewSize", lua::Method<&GridScroller::GetCellViewSize>);
    r.RegFunction("GetCellView", lua::Method<&GridScroller::GetCellView>);
    // The arguments pick the form: scroller:GetGridByPrefab(name) gives the cell, and adding a
    // callback gives the number instead. A script must not treat the second result as a cell.
    r.RegFunction("GetGridByPrefab", lua::ExtensionOverloads<&FillByPrefab, &FillByPrefabWith>);
    r.RegFunction("GetGridByPrefabAsync", lua::Method<&GridScroller::GetGridByPrefabAsync>);
    r.RegFunction("GetGridByIndex", lua::Method<&GridScroller::GetGridByIndex>);
    r.RegFunction("ActiveGridStartIndex", lua::Method<&GridScroller::ActiveGridStartIndex>);
    r.RegFunction("JumpToGridIndex", lua::Method<&GridScroller::JumpToGridIndex>);
    // This function and the next belong to GridScrollerLuaExtention, not to the scroller, yet are
    // registered under its class, so scripts call them like its own methods.
    r.RegFunction("JumpToLuaGridIndex", lua::Method<&Orv::GridScrollerLuaExtention::JumpToLuaGridIndex>);
    r.RegFunction("GetGridByLuaIndex", lua::Method<&Orv::GridScrollerLuaExtention::GetGridByLuaIndex>);
    r.RegVar("prefabName", lua::Getter<&GridScroller::prefabName>, lua::Setter<&GridScroller::prefabName>);
    // The null setter makes this read-only for scripts.
    r.RegVar("IsMouseLeftButtonUp", lua::Getter<&GridScroller::IsMouseLeftButtonUp>, nullptr);
    // Assignments here, and to the two variables below, go through a Set method, so binding the
    // setter to the field instead would bypass that method's code. prefabName above is written
    // directly.
    r.RegVar("NumOfColumns", lua::Getter<&GridScroller::NumOfColumns>, lua::Setter<&GridScroller::SetNumOfColumns>);
    r.RegVar("SizeOfGrid", lua::Getter<&GridScroller::SizeOfGrid>, lua::Setter<&GridScroller::SetSizeOfGrid>);
    r.RegVar("GridScrollerDelegate", lua::Getter<&GridScroller::GridScrollerDelegate>,
             lua::Setter<&GridScroller::SetGridScrollerDelegate>);
    r.EndClass();
}

void Orv_GridCellWrap::Register(lua::Registrar& r) {
    r.BeginClass<GridCell, engine::Behaviour>("GridCell");
    r.RegFunction("RefreshGridCell", lua::Method<&GridCell::RefreshGridCell>);
    r.RegFunction("Init", lua::Method<&GridCell::Init>);
    r.RegVar("gridIndex", lua::Getter<&GridCell::gridIndex>, lua::Setter<&GridCell::gridIndex>);
    r.EndClass();
}
