#pragma once
// The recycling list scroller: a long list of cells along one axis of which only the cells in
// view have a view object; views that scroll out are deactivated and kept for reuse by their
// cell identifier.
//
// The data source (IScrollerDelegate) tells the number of cells, each cell's size along the
// axis and, for each cell that comes into view, the view to show: normally it asks the scroller
// for one with GetCellView(template), which hands back a kept view of the template's identifier
// or else a new copy of the template, and fills it in. The scroller then sets the view's
// dataIndex (the entry shown) and cellIndex (the position in the list), activates it and places
// it. A looping scroller lays the data out three times (cell positions 0 .. 3 x count - 1, the
// data index being the position modulo the count) and keeps the scroll position in the middle
// copy, so the list never ends.
//
// Layout: paddingStart, then the cells with `spacing` between them, then paddingEnd. A vertical
// list runs down (a cell at offset y has the anchored position (0, -y)); a horizontal one runs
// right (anchored position (x, 0)); each view's size along the axis is set to its cell size.
// The scroll position is the distance of the viewport's start from the list's start, from 0 to
// ScrollSize (the list's length less the viewport's). The viewport is the scroll view
// (ScrollRect) on the scroller's object when it has one (whose content then holds the views and
// is sized to the list), else the scroller's own rectangle.
//
// Setting a data source asks for a reload at the scroller's next update; ReloadData does it at
// once. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {
class ScrollRect;
}

namespace listview {

class Scroller;

// One view of the list, reused for different cells.
class ScrollerCellView : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "ScrollerCellView"; }

    // Views are reused only for a request with the same identifier.
    std::string cellIdentifier;
    // The data entry shown and the position in the list, 0-based, set by the scroller.
    int32_t dataIndex = 0;
    int32_t cellIndex = 0;
    // Whether the scroller shows the view now (false while it is kept for reuse).
    bool active = false;

    // Called by the scroller's RefreshActiveCellViews: redraw for the current data.
    virtual void RefreshCellView() {}
};

// The data source, with its operations in this order.
class IScrollerDelegate {
public:
    virtual ~IScrollerDelegate() = default;
    virtual int32_t GetNumberOfCells(const std::shared_ptr<Scroller>& scroller) = 0;
    virtual float GetCellViewSize(const std::shared_ptr<Scroller>& scroller, int32_t dataIndex) = 0;
    virtual std::shared_ptr<ScrollerCellView> GetCellView(const std::shared_ptr<Scroller>& scroller, int32_t dataIndex,
                                                          int32_t cellIndex) = 0;
};

class Scroller : public engine::Behaviour {
public:
    enum class ScrollDirection { Vertical = 0, Horizontal = 1 };

    std::string GetTypeName() const override { return "Scroller"; }

    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    float spacing = 0;
    float paddingStart = 0;
    float paddingEnd = 0;
    bool loop = false;
    // Where the views go; null: the scroll view's content, else a child "Container" made at the
    // first reload.
    std::shared_ptr<engine::RectTransform> container;

    // The data source (null: no cells). Setting one asks for a reload at the next update.
    std::shared_ptr<IScrollerDelegate> Delegate() const;
    void SetDelegate(std::shared_ptr<IScrollerDelegate> source);

    // Asks the data source for the number and sizes of the cells, recycles every view, moves to
    // scrollPositionFactor (0..1) of the scrollable length and shows the cells in view. A reload
    // asked for while the scroller is calling its data source waits for the next update.
    void ReloadData(float scrollPositionFactor = 0);
    // RefreshCellView on every view shown.
    void RefreshActiveCellViews();
    // Recycles every view shown.
    void ClearActive();

    // A view for `cellTemplate`: a kept one with the template's identifier, else a new copy of
    // the template under the container. Null for a null template.
    std::shared_ptr<ScrollerCellView> GetCellView(const std::shared_ptr<ScrollerCellView>& cellTemplate);

    // Scrolls at once so that the cell of a data index is at the viewport's start (less
    // scrollerOffset x the viewport's length, plus cellOffset x the cell's length, less the
    // spacing before it when useSpacing). A looping list goes to the nearest of the three
    // copies. An index outside the data is ignored.
    void JumpToDataIndex(int32_t dataIndex, float scrollerOffset = 0, float cellOffset = 0, bool useSpacing = true);

    float ScrollPosition() const { return m_scrollPosition; }
    // Clamped to 0..ScrollSize (wrapped into the middle copy for a looping list); the cells in
    // view follow at once.
    void SetScrollPosition(float position);
    float NormalizedScrollPosition() const;
    float ScrollSize() const;
    float ViewportSize() const;
    // The data cells as of the last reload.
    int32_t NumberOfCells() const { return m_numberOfCells; }
    // The cell positions in view (first and last, -1 when none).
    int32_t StartCellViewIndex() const { return m_start; }
    int32_t EndCellViewIndex() const { return m_end; }
    // The views shown, by cell position.
    const std::vector<std::shared_ptr<ScrollerCellView>>& ActiveCellViews() const { return m_active; }
    // The views kept for reuse.
    const std::vector<std::shared_ptr<ScrollerCellView>>& RecycledCellViews() const { return m_recycled; }
    // The view shown for a data index, or null.
    std::shared_ptr<ScrollerCellView> GetCellViewAtDataIndex(int32_t dataIndex) const;
    // The offset of a cell position's start from the list's start (0 outside the list).
    float GetCellOffset(int32_t cellIndex) const;
    std::shared_ptr<engine::ui::ScrollRect> scrollRect() const;

protected:
    // For a subclass that is its own data source (held without owning itself).
    void SetDelegateToSelf();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Scroller> Self();
    std::shared_ptr<engine::RectTransform> Container();
    float Wrap(float position) const;
    void ApplyPosition(float position);
    void RefreshActive();
    // The first and last cell positions in view (-1, -1 when none).
    void VisibleRange(int32_t& start, int32_t& end) const;
    void Recycle(const std::shared_ptr<ScrollerCellView>& view);
    void Place(ScrollerCellView& view, int32_t cellIndex);

    std::shared_ptr<IScrollerDelegate> m_delegate;
    bool m_selfDelegate = false;
    bool m_reloadPending = false;
    bool m_inDelegate = false;  // calling the data source
    bool m_settingPosition = false;

    int32_t m_numberOfCells = 0;
    std::vector<float> m_sizes;    // per cell position
    std::vector<float> m_offsets;  // start of each cell position
    float m_length = 0;            // the whole list, paddings included
    float m_scrollPosition = 0;
    int32_t m_start = -1, m_end = -1;
    std::vector<std::shared_ptr<ScrollerCellView>> m_active;
    std::vector<std::shared_ptr<ScrollerCellView>> m_recycled;
    engine::EventValueAction<engine::Vector2>::Ptr m_scrollListener;
};

}  // namespace listview
