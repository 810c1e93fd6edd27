#pragma once
// Pages through a looping list view one page at a time; scripts supply the item shown for each
// page.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "listview/LoopListView.h"
#include "listview/LoopListViewItem.h"

namespace Orv {

class PageScroller : public engine::Behaviour {
public:
    // The item to show for a page, or null for none.
    ORV_CALLBACK_TYPE(GetItemByIndex, "Orv.PageScroller.GetItemByIndex",
                      std::shared_ptr<listview::LoopListViewItem>(std::shared_ptr<listview::LoopListView> listView,
                                                                  int32_t pageIndex));

    std::string GetTypeName() const override { return "PageScroller"; }

    // May be null (no callback).
    std::shared_ptr<GetItemByIndex> mOnGetItemByIndex;
};

}  // namespace Orv
