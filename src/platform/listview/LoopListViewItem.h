#pragma once
// One item view of the looping list view, shown for one entry at a time. The list view gives
// every item it makes an id of its own (1, 2, ... per list view, never reused) and sets the
// index of the entry the item shows each time it is handed out.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace listview {

class LoopListView;

class LoopListViewItem : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LoopListViewItem"; }

    int32_t ItemId() const { return m_itemId; }
    // The entry shown, 0-based; -1 while the item is kept for reuse.
    int32_t ItemIndex() const { return m_itemIndex; }
    // The name of the template the item was made from.
    const std::string& ItemPrefabName() const { return m_prefabName; }
    std::shared_ptr<LoopListView> ParentListView() const { return m_parent.lock(); }
    // Along the list, from the snap centre to the item's snap point, as the list view last
    // worked it out (LoopListView::UpdateAllShownItemSnapData).
    float DistanceWithViewPortSnapCenter() const { return m_distanceWithViewPortSnapCenter; }

    // Free for the scripts: what the item shows.
    int32_t userIntData = 0;
    std::string userStringData;

private:
    friend class LoopListView;
    int32_t m_itemId = 0;
    int32_t m_itemIndex = -1;
    std::string m_prefabName;
    float m_distanceWithViewPortSnapCenter = 0;
    std::weak_ptr<LoopListView> m_parent;
};

}  // namespace listview

ORV_SCRIPT_NAME(listview::LoopListViewItem, "ListView.LoopListViewItem");
