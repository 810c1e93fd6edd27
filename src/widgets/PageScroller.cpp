/*
 * Turns a looping list view into a pager by steering where it snaps. Start builds the dots,
 * installs hooks on the list and then initialises it; from there on the list drives the code,
 * asking for items and reporting drag ends and snap changes. Swipes and dot taps do no more than
 * set a snap target, and the dots are redrawn when the list reports a new nearest page, so list
 * and dots cannot disagree about who decides. Separately, a late update restyles the shown items
 * by their distance from the snap centre.
 */
#include "PageScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "listview/ClickEventListener.h"

namespace Orv {

using engine::IsAlive;
using listview::LoopListView;
using listview::LoopListViewItem;

namespace {

// Looks at direct children only and returns the first living one whose name matches exactly, or
// null.
std::shared_ptr<engine::GameObject> ChildNamed(const std::shared_ptr<engine::Transform>& parent, const std::string& name) {
    for (const auto& c : parent->children())
        if (IsAlive(c) && c->gameObject() && c->gameObject()->GetName() == name) return c->gameObject();
    return nullptr;
}

void ShowIfThere(const std::shared_ptr<engine::GameObject>& go, bool shown) {
    if (IsAlive(go)) go->SetActive(shown);
}

}  // namespace

void PageScroller::BuildDots() {
    if (!IsAlive(mDotsRootObj)) return;
    std::weak_ptr<PageScroller> weak = std::static_pointer_cast<PageScroller>(shared_from_this());
    // The children are taken once, before the loop adds components to them.
    const auto children = mDotsRootObj->children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto root = IsAlive(children[i]) ? children[i]->gameObject() : nullptr;
        if (!IsAlive(root)) continue;
        DotElem dot{root, ChildNamed(children[i], "dotSmall"), ChildNamed(children[i], "dotBig")};
        // An existing listener is reused so that a dot does not end up with two of them.
        auto listener = root->GetComponent<listview::ClickEventListener>();
        if (!listener) listener = root->AddComponent<listview::ClickEventListener>();
        // The index comes from the dots collected so far, not from i, so skipped children leave no
        // gap: with the second of three children destroyed, the third has i = 2 but becomes dot 1
        // and leads to page 1.
        const auto index = static_cast<int32_t>(mDotElemList.size());
        // The listener lives on the dot's object and may outlast this component, so it holds a
        // weak reference and checks it on each click.
        listener->SetClickEventHandler([weak, index](const std::shared_ptr<engine::GameObject>&) {
            auto self = weak.lock();
            if (IsAlive(self)) self->OnDotClick(index);
        });
        mDotElemList.push_back(std::move(dot));
    }
}

void PageScroller::Start() {
    auto list = mLoopListView;
    if (!IsAlive(list)) return;
    // Built before the list is initialised, so a snap change reported during that step already
    // finds its dots.
    BuildDots();
    if (!initParam) {
        initParam = listview::LoopListViewInitParam::CopyDefaultInitParam();
        // Raised for the defaults only; parameters supplied by a script are used as they are.
        initParam->mSnapVecThreshold = 99999;
    }
    // The hooks hold this component weakly and do nothing once it is gone: the list may
    // outlive it.
    std::weak_ptr<PageScroller> weak = std::static_pointer_cast<PageScroller>(shared_from_this());
    // The callbacks go in before InitListView, because the list may start calling them as soon as
    // it is initialised.
    list->onListViewStart = OnListViewStart;
    list->onEndDrag = LoopListView::ListViewAction::FromFunction([weak](std::shared_ptr<LoopListView> v) {
        auto self = weak.lock();
        if (IsAlive(self)) self->OnEndDrag(v);
    });
    list->onSnapNearestChanged = LoopListView::ListViewItemAction::FromFunction(
        [weak](std::shared_ptr<LoopListView> v, std::shared_ptr<LoopListViewItem> item) {
            auto self = weak.lock();
            if (IsAlive(self)) self->OnSnapNearestChanged(v, item);
        });
    // A negative page count becomes 0, an empty list.
    list->InitListView(std::max(mPageCount, 0),
                       LoopListView::OnGetItemByIndex::FromFunction([weak](std::shared_ptr<LoopListView> v, int32_t i) {
                           auto self = weak.lock();
                           return IsAlive(self) ? self->ItemByIndex(v, i) : nullptr;
                       }),
                       initParam);
}

std::shared_ptr<LoopListViewItem> PageScroller::ItemByIndex(const std::shared_ptr<LoopListView>& list, int32_t pageIndex) {
    // The list may ask for indexes outside the pages; those get no item, and the script is not
    // called with them.
    if (pageIndex < 0 || pageIndex >= mPageCount || !mOnGetItemByIndex) return nullptr;
    return mOnGetItemByIndex->Invoke(list, pageIndex);
}

void PageScroller::OnEndDrag(const std::shared_ptr<LoopListView>& list) {
    if (!IsAlive(list)) return;
    const int32_t i = list->CurSnapNearestItemIndex();
    auto sr = list->scrollRect();
    // Without a scroll rectangle the speed counts as 0, which below means a slow release that
    // settles on the nearest page.
    const float v = IsAlive(sr) ? sr->velocity().x : 0.0f;
    auto item = list->GetShownItemByItemIndex(i);
    // If the nearest item is not shown there is no position to judge by, so the old snap target is
    // dropped and none is set.
    if (!item) {
        list->ClearSnapData();
        return;
    }
    int32_t target = i;
    if (std::fabs(v) >= kSwipeSpeed) {
        // The nearest page's left edge tells whether the swipe still has to reach that page. At v
        // = 250 with page 2 nearest, an edge at 30 means it is already being left, so the target
        // is 1; an edge at -40 means it is still sliding in, so the target stays 2. At v = -250
        // the same edges give 2 and 3.
        const float c = list->GetItemCornerPosInViewPort(item, LoopListView::ItemCorner::LeftTop).x;
        if (v > 0) target = c >= 0 ? i - 1 : i;  // toward the previous page
        else target = c <= 0 ? i + 1 : i;        // toward the next page
    }
    // A swipe past the first or the last page stays on it.
    target = std::clamp(target, 0, std::max(0, std::min(mPageCount, list->ItemTotalCount()) - 1));
    // With five pages the clamp has turned -1 into 0 and 5 into 4. With no pages the upper bound
    // is held at 0, since clamp needs a range that is not reversed.
    list->SetSnapTargetItemIndex(target);
}

void PageScroller::OnDotClick(int32_t dotIndex) {
    auto list = mLoopListView;
    if (!IsAlive(list)) return;
    const int32_t i = list->CurSnapNearestItemIndex();
    // A tap on the current page's dot does nothing, nor does a tap while the list has no valid
    // nearest page.
    if (i < 0 || i >= mPageCount || dotIndex == i) return;
    // A dot beyond the pages has no page to go to.
    if (dotIndex >= mPageCount) return;
    list->SetSnapTargetItemIndex(dotIndex);
}

void PageScroller::OnSnapNearestChanged(const std::shared_ptr<LoopListView>& list,
                                        const std::shared_ptr<LoopListViewItem>& item) {
    // The local copy keeps the callback alive if the script replaces the field while it runs. The
    // script may also destroy this object, so that is checked before the dots are touched.
    if (auto hook = mOnSnapNearestChanged) hook->Invoke(list, item);
    if (IsAlive(this->gameObject())) UpdateAllDots();
}

void PageScroller::UpdateAllDots() {
    auto list = mLoopListView;
    if (!IsAlive(list)) return;
    const int32_t i = list->CurSnapNearestItemIndex();
    // Without a dot for the current page the dots stay as they were, rather than all going small.
    if (i < 0 || i >= mPageCount || i >= static_cast<int32_t>(mDotElemList.size())) return;
    for (std::size_t k = 0; k < mDotElemList.size(); ++k) {
        const bool current = static_cast<int32_t>(k) == i;
        ShowIfThere(mDotElemList[k].mDotSmall, !current);
        ShowIfThere(mDotElemList[k].mDotBig, current);
    }
}

void PageScroller::LateUpdate() {
    if (!mCrossFade && !mDoScale) return;
    auto list = mLoopListView;
    if (!IsAlive(list) || !list->isInited()) return;
    // Refreshes the distances read below; without it the styling would follow stale positions.
    list->UpdateAllShownItemSnapData();
    const int32_t shown = list->ShownItemCount();
    for (int32_t s = 0; s < shown; ++s) {
        auto item = list->GetShownItemByIndex(s);
        auto go = IsAlive(item) ? item->gameObject() : nullptr;
        if (!go) continue;
        // Falls linearly from 1 at the snap centre to 0 at kFadeDistance: 350 away gives 0.5, and
        // 900 away is clamped to 0.
        const float f = std::clamp(1.0f - std::fabs(item->DistanceWithViewPortSnapCenter()) / kFadeDistance, 0.0f, 1.0f);
        if (mCrossFade) {
            for (const auto& raw : go->GetComponentsInChildren<engine::ui::RawImage>(true)) {
                // The colour is read back first so that only alpha changes. Alpha is replaced, not
                // multiplied, so a transparency set elsewhere on these graphics is lost while
                // fading is on.
                engine::Color c = raw->color();
                c.a = f;
                raw->SetColor(c);
            }
            for (const auto& image : go->GetComponentsInChildren<engine::ui::Image>(false)) {
                engine::Color c = image->color();
                c.a = f;
                image->SetColor(c);
            }
            for (const auto& group : go->GetComponentsInChildren<engine::CanvasGroup>(false)) group->alpha = f;
        }
        if (mDoScale) {
            const auto self = go->transform();
            for (const auto& t : go->GetComponentsInChildren<engine::Transform>(false)) {
                // The item's own transform is left out, so its scale stays as the list knows it;
                // its contents shrink instead.
                if (t == self) continue;
                const engine::Vector3 scale = t->localScale();
                // x and y are overwritten with the factor and z is kept, so contents at the snap
                // centre have a scale of 1 in x and y whatever they had before.
                t->SetLocalScale({f, f, scale.z});
            }
        }
    }
}

}  // namespace Orv
