#pragma once
// The script-driven cell view of the recycling list scroller: one row of a long list, reused
// for different data entries, whose behaviour is a script table.
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace Orv {

class LuaEnhancedScrollerCellView : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LuaEnhancedScrollerCellView"; }
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaEnhancedScrollerCellView, "Orv.LuaEnhancedScrollerCellView");
