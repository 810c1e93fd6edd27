#pragma once
// The looping list view: a scrolling list of entries shown by a few item views. It asks a
// provider for the item of each entry that comes into view; the provider makes or takes one
// with NewListViewItem(template name) and fills it in, or answers null to end the list there.
// Items that scroll out go back to their template's pool (deactivated) for the next
// NewListViewItem of that name.
//
// Layout: the items one after another along the arrangement's axis with itemSpacing between
// them, each as long as its rectangle (entries not yet seen count defaultItemSize); top to
// bottom an item at offset y has the anchored position (0, -y), left to right (x, 0). The
// scroll position is the viewport's start from the list's start, 0 .. the list's length less
// the viewport's (the list view's own rectangle). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LoopListViewItem.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace listview {

class LoopListView : public engine::Behaviour {
public:
    // The item for an entry (0-based), or null to end the list before it.
    ORV_CALLBACK_TYPE(OnGetItemByIndex, "ListView.LoopListView.OnGetItemByIndex",
                      std::shared_ptr<LoopListViewItem>(std::shared_ptr<LoopListView> listView, int32_t index));
    enum class Arrangement { TopToBottom = 0, LeftToRight = 1 };

    std::string GetTypeName() const override { return "LoopListView"; }

    Arrangement arrangement = Arrangement::TopToBottom;
    float itemSpacing = 0;
    float defaultItemSize = 100;
    // The item templates, found by their object names; each has a LoopListViewItem.
    std::vector<std::shared_ptr<engine::GameObject>> itemPrefabs;
    // Where the items go; null: a child "Content" made at the first use.
    std::shared_ptr<engine::RectTransform> content;

    // Starts the list with `itemCount` entries and shows the first ones. A second call does
    // nothing.
    void InitListView(int32_t itemCount, std::shared_ptr<OnGetItemByIndex> onGetItemByIndex);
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

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<engine::RectTransform> Content();
    float Length() const;
    float Size(int32_t index) const;
    float ItemSizeOf(const LoopListViewItem& item) const;
    void Fill(bool askAgain);
    void Recycle(const std::shared_ptr<LoopListViewItem>& item);

    bool m_inited = false;
    int32_t m_itemCount = 0;
    std::shared_ptr<OnGetItemByIndex> m_provider;
    std::vector<float> m_sizes;  // known item lengths; 0 for entries not seen yet
    float m_scrollPosition = 0;
    std::vector<std::shared_ptr<LoopListViewItem>> m_shown;  // by entry index
    std::vector<std::shared_ptr<LoopListViewItem>> m_pool;
    int32_t m_nextId = 1;
    bool m_filling = false;
};

}  // namespace listview

ORV_SCRIPT_NAME(listview::LoopListView, "ListView.LoopListView");
