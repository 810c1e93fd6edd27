#pragma once
// Pages through a looping list view one page at a time: pages snap one at a time, a quick swipe
// turns to the neighbouring page, a row of dots shows the current page (a tap on a dot goes to
// its page), and pages may fade and shrink with their distance from the snap centre. Scripts
// supply the item shown for each page. Everything is set up once, when the component starts:
// mPageCount, initParam, OnListViewStart and mOnGetItemByIndex must be set before then. Main
// thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "listview/LoopListView.h"
#include "listview/LoopListViewInitParam.h"
#include "listview/LoopListViewItem.h"

namespace Orv {

// One page dot: the dot's object (a child of the dots' root) and its children "dotSmall"
// (shown while the dot's page is not current) and "dotBig" (shown while it is); a missing
// child is null and left alone.
struct DotElem {
    std::shared_ptr<engine::GameObject> mDotElemRoot;
    std::shared_ptr<engine::GameObject> mDotSmall;
    std::shared_ptr<engine::GameObject> mDotBig;
};

class PageScroller : public engine::Behaviour {
public:
    // The item to show for a page, or null for none.
    ORV_CALLBACK_TYPE(GetItemByIndex, "Orv.PageScroller.GetItemByIndex",
                      std::shared_ptr<listview::LoopListViewItem>(std::shared_ptr<listview::LoopListView> listView,
                                                                  int32_t pageIndex));

    std::string GetTypeName() const override { return "PageScroller"; }

    std::shared_ptr<listview::LoopListView> mLoopListView;
    // Null at start: the list's defaults, snapping whatever the release speed.
    std::shared_ptr<listview::LoopListViewInitParam> initParam;
    int32_t mPageCount = 1;
    // The dots' parent: one dot per child, in child order. May be null (no dots).
    std::shared_ptr<engine::Transform> mDotsRootObj;
    std::vector<DotElem> mDotElemList;
    // The callbacks may be null (none).
    std::shared_ptr<GetItemByIndex> mOnGetItemByIndex;
    std::shared_ptr<listview::LoopListView::ListViewItemAction> mOnSnapNearestChanged;
    std::shared_ptr<listview::LoopListView::ListViewAction> OnListViewStart;
    bool mCrossFade = false;
    bool mDoScale = false;

    // Pages farther than this from the snap centre are faded and shrunk to nothing.
    static constexpr float kFadeDistance = 700;
    // Releases at least this fast (pixels per second) turn the page.
    static constexpr float kSwipeSpeed = 100;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    std::shared_ptr<listview::LoopListViewItem> ItemByIndex(const std::shared_ptr<listview::LoopListView>& list,
                                                            int32_t pageIndex);
    void OnEndDrag(const std::shared_ptr<listview::LoopListView>& list);
    void OnDotClick(int32_t dotIndex);
    void OnSnapNearestChanged(const std::shared_ptr<listview::LoopListView>& list,
                              const std::shared_ptr<listview::LoopListViewItem>& item);
    void UpdateAllDots();
    void BuildDots();
};

}  // namespace Orv
