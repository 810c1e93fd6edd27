#pragma once
// One cell of the grid scroller. The scroller sets gridIndex (0-based position in the whole
// grid) each time it hands the cell out.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace Orv {

class GridCell : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "GridCell"; }
    int32_t gridIndex = 0;
    // Called on each live cell of a row whenever the row is refreshed.
    virtual void RefreshGridCell() {}
    // Called when the scroller hands out a cell that already exists in the row.
    virtual void Init() {}
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::GridCell, "Orv.GridCell");
