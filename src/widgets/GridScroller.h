#pragma once
// A grid of equal cells on the recycling list scroller: each list row is a row view
// (GridScrollerCell) holding up to NumOfColumns cell objects, its children named "grid_{0}" with
// the column. The grid is its own list data source; its grid data source (IGridScrollerDelegate)
// tells the number of cells and fills each slot of a row as the row comes into view, normally by
// asking the grid for a cell with GetGridByPrefab or GetGridByPrefabAsync during GridAt.
//
// Indices: a grid index is 0-based, row x NumOfColumns + column; the row is the list's cell
// index of the row view. Cell objects are never destroyed by the grid: a slot past the last cell
// deactivates its object, and a row view filled again reuses its objects (GridCell::Init).
//
// The row view template is the built-in resource "Prefab/GridScrollerCell" (see
// RegisterWidgetTypes). Main thread only.
#include <optional>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "listview/Scroller.h"
#include "widgets/GridCell.h"

namespace Orv {

// The built-in row view template.
inline constexpr char kGridRowTemplatePath[] = "Prefab/GridScrollerCell";

class GridScroller;

// One row of the grid.
class GridScrollerCell : public listview::ScrollerCellView {
public:
    std::string GetTypeName() const override { return "GridScrollerCell"; }
    // Copied from the grid each time the row view is handed out.
    int32_t numOfColumns = 1;
    int32_t gridCount = 0;
    // RefreshGridCell on the cell of every occupied slot of the row.
    void RefreshCellView() override;
    // The child object of a column ("grid_{0}"), or null.
    std::shared_ptr<engine::GameObject> SlotObject(int32_t column) const;
};

// The grid's data source, with its operations in this order.
class IGridScrollerDelegate {
public:
    virtual ~IGridScrollerDelegate() = default;
    virtual int32_t GetNumberOfGrids(const std::shared_ptr<GridScroller>& scroller) = 0;
    // Fills the slot of gridIndex (0-based) in row cellIndex.
    virtual void GridAt(const std::shared_ptr<GridScroller>& scroller, int32_t gridIndex, int32_t cellIndex) = 0;
};

class GridScroller : public listview::Scroller, public listview::IScrollerDelegate {
public:
    using GridCallback = engine::EventAction<GridCell>;

    GridScroller();
    std::string GetTypeName() const override { return "GridScroller"; }

    // Stored for scripts; no behaviour.
    std::optional<std::string> prefabName;
    // Whether the input reports the primary mouse button (the first touch) released this frame.
    static bool IsMouseLeftButtonUp();

    int32_t NumOfColumns() const { return m_numOfColumns; }
    // Values below 2 are stored as 1.
    void SetNumOfColumns(int32_t n) { m_numOfColumns = n < 2 ? 1 : n; }
    float SizeOfGrid() const { return m_sizeOfGrid; }
    void SetSizeOfGrid(float s) { m_sizeOfGrid = s; }
    const std::shared_ptr<IGridScrollerDelegate>& GridScrollerDelegate() const { return m_gridScrollerDelegate; }
    void SetGridScrollerDelegate(std::shared_ptr<IGridScrollerDelegate> d) { m_gridScrollerDelegate = std::move(d); }
    // The number of cells as of the last row count.
    int32_t GridCount() const { return m_gridCount; }
    // The cell pitch across the scroll axis (fixed at the first row request).
    float WidthPerGrid() const { return m_widthPerGrid; }

    // Switches the scroll view on the object off (dragging and gliding stop) and on again.
    void StopScrollImdy();
    void RunScrollImdy();

    // The list data source: rows = cells / NumOfColumns rounded up (none without a grid data
    // source or with fewer than one column); every row SizeOfGrid long; a row view filled
    // through GridAt.
    int32_t GetNumberOfCells(const std::shared_ptr<listview::Scroller>& scroller) override;
    float GetCellViewSize(const std::shared_ptr<listview::Scroller>& scroller, int32_t dataIndex) override;
    std::shared_ptr<listview::ScrollerCellView> GetCellView(const std::shared_ptr<listview::Scroller>& scroller,
                                                            int32_t dataIndex, int32_t cellIndex) override;

    // Fills the slot being filled with a cell of the template at prefabName (a cell object
    // already in the slot is reused with Init): the cell, or null when there is no slot, the
    // template cannot be loaded or its copy has no GridCell.
    std::shared_ptr<GridCell> GetGridByPrefab(const std::string& prefabName);
    // The same, passing the result to the callback; returns 0.
    int32_t GetGridByPrefab(const std::string& prefabName, const GridCallback::Ptr& callback);
    // Fills the slot current at the call once the template has loaded (the callback gets the
    // cell or null); returns the load id.
    int32_t GetGridByPrefabAsync(const std::string& prefabName, const GridCallback::Ptr& callback);

    // The cell of a grid index among the rows shown, or null.
    std::shared_ptr<GridCell> GetGridByIndex(int32_t gridIndex) const;
    // row x NumOfColumns of the first row shown; -1 when none is shown.
    int32_t ActiveGridStartIndex() const;
    // At the end of the frame, jumps to the row of the grid index (ignored past the last row or
    // when the object is inactive at the call).
    void JumpToGridIndex(int32_t gridIndex);

    // The row template shared by every grid (loaded once from the built-in resources).
    static std::shared_ptr<GridScrollerCell> gridScrollerCellPrefab;

private:
    friend void RegisterWidgetTypes();
    std::shared_ptr<GridCell> FillSlot(const std::shared_ptr<GridScrollerCell>& row, int32_t column, int32_t gridIndex,
                                       const std::shared_ptr<engine::GameObject>& tmpl);
    std::shared_ptr<GridScroller> SelfGrid();

    int32_t m_numOfColumns = 1;
    int32_t m_gridCount = 0;
    float m_sizeOfGrid = 0;
    std::shared_ptr<IGridScrollerDelegate> m_gridScrollerDelegate;
    std::shared_ptr<engine::RectTransform> m_selfRect;
    float m_widthPerGrid = 0;
    std::shared_ptr<GridScrollerCell> m_curScrollerCell;
    int32_t m_curGridIndex = 0;
    int32_t m_curChildIndex = 0;
};

// Script extensions of the grid with 1-based indices.
struct GridScrollerLuaExtention {
    // GetGridByIndex(index - 1) as a script cell (an error for a cell of another kind).
    static std::shared_ptr<class LuaGridCell> GetGridByLuaIndex(GridScroller& scroller, int32_t index);
    static void JumpToLuaGridIndex(GridScroller& scroller, int32_t index);
};

}  // namespace Orv

