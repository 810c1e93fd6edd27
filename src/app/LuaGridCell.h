#pragma once
// A grid cell whose behaviour is a script table.
#include "engine/Delegate.h"
#include "lua/Ref.h"
#include "widgets/GridCell.h"

namespace Orv {

class LuaGridCell : public GridCell {
public:
    std::string GetTypeName() const override { return "LuaGridCell"; }
    // The create global's function, looked up once per runtime.
    static lua::FunctionRef g_createFunction;
    // Forgets the cached create function (without releasing it).
    static void CleanFunction();
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaGridCell, "Orv.LuaGridCell");
