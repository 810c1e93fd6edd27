#pragma once
// The script-driven view: a LuaBehaviour that also binds the view's widgets into its script
// table.
#include <string>

#include "app/LuaBehaviour.h"
#include "engine/Delegate.h"

namespace Orv {

class LuaViewBehaviour : public LuaBehaviour {
public:
    std::string GetTypeName() const override { return "LuaViewBehaviour"; }
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaViewBehaviour, "Orv.LuaViewBehaviour");
