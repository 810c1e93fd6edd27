#pragma once
// The looping list view: a scrolling list of entries shown by a few item views. It asks a
// provider for the item of each entry that comes into view; the provider makes or takes one
// with NewListViewItem(template name) and fills it in, or answers null to end the list there.
// Items that scroll out go back to their template's pool (deactivated) for the next
// NewListViewItem of that name.
//
// Layout: the items one after another along the arrangement's axis with itemSpacing between
// them, each as long as its rectangle (entries not yet seen count defaultItemSize); an item's
// leading edge (left, or top) sits at its offset in the content. The scroll position is the
// viewport's leading edge from the list's start, 0 .. the list's length less the viewport's
// (the list view's own rectangle); the content is placed so that this holds. Offsets are kept
// in a running sum tree, so finding the entry at a position or the offset of an entry costs
// O(log n) whatever the list's length.
//
// Drags: with a scroll view (ScrollRect) on the same object, the list hands the scroll view its
// content at InitListView and follows wherever the scroll view moves it (a drag or a glide).
// The scroll view's offsets take the viewport's pivot at its top-left corner (0, 1), so give
// the list view that pivot when it scrolls through one.
//
// Snapping: every shown item knows its distance to the snap centre (the viewport's point at
// viewPortSnapPivot, against the item's point at itemSnapPivot, along the list's axis); the
// item with the smallest distance is the nearest. With itemSnapEnable, once no drag is going
// and the scroll view's speed is below the snap threshold (or once a snap target is set), the
// list moves smoothly until the target (the nearest item, unless one was set) meets the centre.
//
// Hooks: onListViewStart once the list is both started (its Start) and initialised; onBeginDrag
// and onEndDrag around a drag; onSnapNearestChanged when the nearest item changes. Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopListViewInitParam.h"
#include "LoopListViewItem.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace listview {
class LoopListView;
}
ORV_SCRIPT_NAME(listview::LoopListView, "ListView.LoopListView");

namespace engine::ui {
class ScrollRect;
}

namespace listview {

// Running sums of the entries' known lengths and of how many are known, by entry (a Fenwick
// tree), so a prefix of the list measures in O(log n).
class ItemLengthSums {
public:
    void Reset(std::size_t count);
    // Adds `length` to entry i's known length and `known` (0, 1 or -1) to the known count.
    void Add(std::size_t i, double length, int known);
    // Sum and count over the entries before `end`.
    void Prefix(std::size_t end, double& length, int64_t& known) const;
    // The largest end (0..count) whose prefix value, as `value(end, length, known)` computes it,
    // is at most `limit`; the values must not fall as end grows.
    template <class F>
    std::size_t LastEndAtMost(double limit, F value) const;
    std::size_t size() const { return m_length.size(); }

private:
    std::vector<double> m_length;   // 1-based tree
    std::vector<int64_t> m_known;
};

class LoopListView : public engine::Behaviour,
                     public engine::ui::IBeginDragHandler,
                     public engine::ui::IDragHandler,
                     public engine::ui::IEndDragHandler {
public:
    // The item for an entry (0-based), or null to end the list before it.
    ORV_CALLBACK_TYPE(OnGetItemByIndex, "ListView.LoopListView.OnGetItemByIndex",
                      std::shared_ptr<LoopListViewItem>(std::shared_ptr<LoopListView> listView, int32_t index));
    // A hook told the list view.
    using ListViewAction = engine::Action<LoopListView>;
    // A hook told the list view and one of its items.
    ORV_CALLBACK_TYPE(ListViewItemAction, "Std.Action<ListView.LoopListView,ListView.LoopListViewItem>",
                      void(std::shared_ptr<LoopListView> listView, std::shared_ptr<LoopListViewItem> item));
    enum class Arrangement { TopToBottom = 0, LeftToRight = 1 };
    enum class ItemCorner { LeftBottom = 0, LeftTop = 1, RightTop = 2, RightBottom = 3 };

    std::string GetTypeName() const override { return "LoopListView"; }

    Arrangement arrangement = Arrangement::TopToBottom;
    float itemSpacing = 0;
    float defaultItemSize = 100;
    // The item templates, found by their object names; each has a LoopListViewItem.
    std::vector<std::shared_ptr<engine::GameObject>> itemPrefabs;
    // Where the items go; null: the scroll view's content, else a child "Content" made at the
    // first use.
    std::shared_ptr<engine::RectTransform> content;
    bool itemSnapEnable = false;
    // Points of the viewport and of an item (0..1 from the left and from the bottom, as pivots)
    // that snapping brings together.
    engine::Vector2 viewPortSnapPivot{0.5f, 0.5f};
    engine::Vector2 itemSnapPivot{0.5f, 0.5f};

    // May be null (no hook).
    std::shared_ptr<ListViewAction> onListViewStart;
    std::shared_ptr<ListViewAction> onBeginDrag;
    std::shared_ptr<ListViewAction> onEndDrag;
    std::shared_ptr<ListViewItemAction> onSnapNearestChanged;

    // Starts the list with `itemCount` entries and shows the first ones; the parameters are
    // copied (null: the defaults). A second call does nothing.
    void InitListView(int32_t itemCount, std::shared_ptr<OnGetItemByIndex> onGetItemByIndex,
                      const std::shared_ptr<LoopListViewInitParam>& initParam = nullptr);
    bool isInited() const { return m_inited; }
    // A new entry count; the items shown are asked for again (from the start when
    // resetPosition, else from the current position, kept inside the new length).
    void SetListItemCount(int32_t itemCount, bool resetPosition = true);
    int32_t ItemTotalCount() const { return m_itemCount; }

    // An item from the template named `prefabName`: a pooled one or a new copy. Null when no
    // template has that name.
    std::shared_ptr<LoopListViewItem> NewListViewItem(const std::string& prefabName);
    // Asks the provider again for every entry shown.
    void RefreshAllShownItem();
    // Asks the provider again for one entry, when it is shown.
    void RefreshItemByItemIndex(int32_t index);

    int32_t ShownItemCount() const { return static_cast<int32_t>(m_shown.size()); }
    // The shown items in order, by their place among them; null out of range.
    std::shared_ptr<LoopListViewItem> GetShownItemByIndex(int32_t i) const;
    // The shown item of an entry, or null.
    std::shared_ptr<LoopListViewItem> GetShownItemByItemIndex(int32_t index) const;

    // Scrolls so that the entry starts `offset` pixels into the viewport.
    void MovePanelToItemIndex(int32_t index, float offset = 0);
    float ScrollPosition() const { return m_scrollPosition; }
    void SetScrollPosition(float position);
    float ViewportSize() const;
    // The offset of an entry's start from the list's start.
    float ItemOffset(int32_t index) const;

    // The scroll view on the list's object, or null.
    std::shared_ptr<engine::ui::ScrollRect> scrollRect() const;
    // The scroll view's speed along the list's axis (pixels per second); 0 without one.
    float ScrollVelocity() const;
    bool IsDraging() const { return m_dragging; }
    // A corner of a shown item's rectangle in the viewport's (the list view's) local space.
    engine::Vector3 GetItemCornerPosInViewPort(const std::shared_ptr<LoopListViewItem>& item,
                                               ItemCorner corner = ItemCorner::LeftTop) const;

    // Brings the list up to the content's place, then works out every shown item's distance to
    // the snap centre and the nearest item (telling onSnapNearestChanged when it changed).
    void UpdateAllShownItemSnapData();
    // The entry of the item nearest to the snap centre as last worked out; -1 before any.
    int32_t CurSnapNearestItemIndex() const { return m_nearest; }
    // Snaps to the entry, at up to `moveMaxAbsVec` pixels per second (below 0: the default
    // maximum). An entry outside the list is ignored.
    void SetSnapTargetItemIndex(int32_t itemIndex, float moveMaxAbsVec = -1);
    // Forgets the snap target and any snap under way.
    void ClearSnapData();
    // The entry the snap goes to; -1 when none is set or under way.
    int32_t CurSnapTargetItemIndex() const;
    // The distance from the snap centre to an entry's snap point, along the list (positive:
    // the entry lies further down the list); the entry need not be shown.
    float DistanceToSnapCenter(int32_t index) const;

    void OnBeginDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnEndDrag(const engine::ui::PointerEventPtr& eventData) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class SnapStatus { NoTargetSet, TargetHasSet, SnapMoving, SnapMoveFinish };

    std::shared_ptr<engine::RectTransform> Content();
    float Length() const;
    float Size(int32_t index) const;
    void SetSize(int32_t index, float size);
    float ItemSizeOf(const LoopListViewItem& item) const;
    // The first entry whose end lies past `position`.
    int32_t FirstEndingAfter(float position) const;
    float ViewportLead() const;  // where the viewport's leading edge is in its local space
    float ContentScroll() const;
    void PlaceContent();
    void SyncWithContent();
    float MaxScroll() const;
    float SnapScroll(int32_t index) const;  // the scroll position that snaps to the entry
    void Fill(bool askAgain);
    void Recycle(const std::shared_ptr<LoopListViewItem>& item);
    void UpdateSnapMove(float dt);
    void TellStarted();

    bool m_inited = false;
    bool m_started = false;
    bool m_toldStart = false;
    int32_t m_itemCount = 0;
    std::shared_ptr<OnGetItemByIndex> m_provider;
    std::vector<float> m_sizes;  // known item lengths; 0 for entries not seen yet
    ItemLengthSums m_sums;
    float m_scrollPosition = 0;
    std::vector<std::shared_ptr<LoopListViewItem>> m_shown;  // by entry index
    std::vector<std::shared_ptr<LoopListViewItem>> m_pool;
    int32_t m_nextId = 1;
    bool m_filling = false;

    LoopListViewInitParam m_param;
    bool m_dragging = false;
    int32_t m_nearest = -1;
    SnapStatus m_snapStatus = SnapStatus::NoTargetSet;
    int32_t m_snapTarget = -1;
    float m_snapMaxSpeed = 0;
    float m_snapSpeed = 0;
    std::weak_ptr<engine::ui::ScrollRect> m_listenedScrollRect;
    std::shared_ptr<engine::EventValueAction<engine::Vector2>> m_scrollListener;
};

}  // namespace listview
