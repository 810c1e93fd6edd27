// The page scroller over a looping list view, driven by synthesized drags and clicks over a
// fixed step: swipes turning pages (clamped at the ends), dots showing and choosing pages,
// fading and shrinking by distance, and the odd set-ups that must do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"
#include "listview/ClickEventListener.h"
#include "listview/LoopListView.h"
#include "widgets/PageScroller.h"
#include "widgets/WidgetTypes.h"

using namespace engine;
using listview::LoopListView;
using listview::LoopListViewItem;
using Orv::PageScroller;
using engine::ui::UIInput;

namespace {

std::shared_ptr<RectTransform> Rect(const std::shared_ptr<GameObject>& go) {
    return std::static_pointer_cast<RectTransform>(go->transform());
}

std::shared_ptr<GameObject> Child(const std::shared_ptr<GameObject>& parent, const std::string& name, bool active = true) {
    auto go = CreateChild(parent, name, true);
    go->SetActive(active);
    return go;
}

class Pages : public ::testing::Test {
protected:
    // Pages `pageWidth` wide in a viewport `viewWidth` wide (pivot top-left), snapping at the
    // centre; a page holds an image with a canvas group, an inactive raw image, an active
    // child image with a grandchild, and an inactive child image.
    void Build(int32_t pages, int dots, float pageWidth = 400, float viewWidth = 400) {
        Orv::RegisterWidgetTypes();
        UIInput::Reset();
        auto page = GameObject::Create("Page", true);
        Rect(page)->sizeDelta = {pageWidth, 300};
        page->AddComponent<LoopListViewItem>();
        page->AddComponent<ui::Image>();
        page->AddComponent<CanvasGroup>();
        Child(page, "Raw", false)->AddComponent<ui::RawImage>();
        auto icon = Child(page, "Icon");
        icon->AddComponent<ui::Image>();
        Child(icon, "Deep");
        Child(page, "Hidden", false)->AddComponent<ui::Image>();
        MarkTemplate(page);

        listGo = GameObject::Create("List", true);
        Rect(listGo)->sizeDelta = {viewWidth, 300};
        Rect(listGo)->pivot = {0, 1};
        scroll = listGo->AddComponent<ui::ScrollRect>();
        list = listGo->AddComponent<LoopListView>();
        list->arrangement = LoopListView::Arrangement::LeftToRight;
        list->itemSnapEnable = true;
        list->itemPrefabs = {page};

        auto dotsRoot = GameObject::Create("Dots", true);
        for (int i = 0; i < dots; ++i) {
            auto dot = Child(dotsRoot, "Dot" + std::to_string(i));
            dot->AddComponent<ui::Image>();
            Child(dot, "dotSmall");
            if (i != 2) Child(dot, "dotBig");  // the third dot has no big form
        }
        auto host = GameObject::Create("Scroller", false);
        scroller = host->AddComponent<PageScroller>();
        scroller->mLoopListView = list;
        scroller->mPageCount = pages;
        scroller->mDotsRootObj = dotsRoot->transform();
        scroller->mOnGetItemByIndex =
            PageScroller::GetItemByIndex::FromFunction([this](std::shared_ptr<LoopListView> v, int32_t i) {
                asked.push_back(i);
                return v->NewListViewItem("Page");
            });
        scroller->mOnSnapNearestChanged = LoopListView::ListViewItemAction::FromFunction(
            [this](std::shared_ptr<LoopListView>, std::shared_ptr<LoopListViewItem> item) {
                changes.push_back(item->ItemIndex());
            });
        host->SetActive(true);
        frames.Step(0.1f);  // starts: dots, init, first nearest page
    }
    // A drag from x to x - 20 (where it begins), then each step's move one frame of 0.1 s
    // later; the release follows at once. `velocity` replaces the scroll view's speed just
    // before the release when given.
    void Swipe(float x, const std::vector<float>& moves, const float* velocity = nullptr) {
        UIInput::Press(listGo, {x, -50});
        x -= 20;
        UIInput::Move(listGo, {x, -50});
        for (float dx : moves) {
            frames.Step(0.1f);
            x += dx;
            UIInput::Move(listGo, {x, -50});
        }
        // The scroll view measures its speed at the late update: the frame after the last move
        // makes that move the release speed.
        frames.Step(0.1f);
        if (velocity) scroll->SetVelocity({*velocity, 0});
        UIInput::Release(listGo, {x, -50});
    }
    void Settle() { frames.Steps(60, 1.0f / 30); }
    int32_t Page() const { return list->CurSnapNearestItemIndex(); }
    // "B" for a dot showing its big form, "s" for its small one, "-" for a missing form.
    std::string Dots() const {
        std::string out;
        for (const auto& d : scroller->mDotElemList) {
            const bool big = d.mDotBig && d.mDotBig->activeSelf();
            const bool small = d.mDotSmall && d.mDotSmall->activeSelf();
            out += big && !small ? "B" : small && !big ? "s" : "?";
        }
        return out;
    }
    std::shared_ptr<GameObject> DotObject(int i) const { return scroller->mDotElemList[static_cast<std::size_t>(i)].mDotElemRoot; }

    testsupport::FrameDriver frames;
    std::shared_ptr<GameObject> listGo;
    std::shared_ptr<ui::ScrollRect> scroll;
    std::shared_ptr<LoopListView> list;
    std::shared_ptr<PageScroller> scroller;
    std::vector<int32_t> asked, changes;
};

}  // namespace

TEST_F(Pages, StartBuildsTheDotsAndInitialisesTheListWithASnapAnyReleaseCopy) {
    Build(5, 3);
    ASSERT_EQ(scroller->mDotElemList.size(), 3u);
    EXPECT_EQ(DotObject(1)->GetName(), "Dot1");
    EXPECT_EQ(scroller->mDotElemList[2].mDotBig, nullptr);  // missing: skipped
    EXPECT_TRUE(DotObject(0)->GetComponent<listview::ClickEventListener>());
    ASSERT_TRUE(scroller->initParam);
    EXPECT_EQ(scroller->initParam->mSnapVecThreshold, 99999);
    EXPECT_EQ(scroller->initParam->mSnapMoveDefaultMaxAbsVec, 3400);
    EXPECT_EQ(list->ItemTotalCount(), 5);
    EXPECT_EQ(asked, (std::vector<int32_t>{0}));
    EXPECT_EQ(changes, (std::vector<int32_t>{0}));
    EXPECT_EQ(Dots(), "Bss");  // dot 2 has only its small form
}

TEST_F(Pages, ReleasesBelowOneHundredSnapBackAndFasterOnesTurnThePage) {
    Build(5, 3);
    struct Case {
        const char* name;
        std::vector<float> moves;  // the last move over 0.1 s sets the release speed
        int32_t page;
    };
    const Case cases[] = {
        {"99 px/s toward the next page", {-9.9f}, 0},
        {"100 px/s toward the next page", {-10}, 1},
        {"fast back toward the previous page", {40}, 0},
        {"fast toward the next page again", {-30}, 1},
        // On past page 1's left edge, then quickly back: page 1 already lies left of the
        // centre, so the swipe back keeps it.
        {"on, then quickly back", {-100, 20}, 1},
        {"fast toward page 2", {-30}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Swipe(200, c.moves);
        Settle();
        EXPECT_EQ(Page(), c.page);
        EXPECT_NEAR(list->ScrollPosition(), 400.0f * static_cast<float>(c.page), 0.11f);
    }
    EXPECT_EQ(changes.back(), 2);
    EXPECT_EQ(Dots(), "ss?");  // page 2's dot has no big form to show
}

TEST_F(Pages, SwipesPastTheFirstOrLastPageStayOnIt) {
    Build(2, 2);
    const float back = 500, on = -500;
    Swipe(200, {}, &back);  // at the first page, toward a page before it
    EXPECT_EQ(list->CurSnapTargetItemIndex(), 0);
    Settle();
    EXPECT_EQ(Page(), 0);
    Swipe(200, {-10});  // to the last page
    Settle();
    ASSERT_EQ(Page(), 1);
    Swipe(200, {}, &on);  // at the last page, toward a page after it
    EXPECT_EQ(list->CurSnapTargetItemIndex(), 1);
    Settle();
    EXPECT_EQ(Page(), 1);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 400);
}

TEST_F(Pages, DotsShowTheCurrentPageAndATapGoesToItsPage) {
    Build(5, 3);
    UIInput::Click(DotObject(0));  // the current page's dot: nothing
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);
    UIInput::Click(DotObject(1));
    Settle();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Dots(), "sBs");
    // Past the dots: no dot changes while page 3 or 4 is nearest (they keep page 2's, passed
    // on the way).
    list->SetSnapTargetItemIndex(3);
    Settle();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(Dots(), "ss?");
    list->SetSnapTargetItemIndex(4);
    Settle();
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(Dots(), "ss?");
    UIInput::Click(DotObject(0));  // a page off screen
    Settle();
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Dots(), "Bss");
}

TEST_F(Pages, ADotBeyondThePagesIsIgnored) {
    Build(2, 3);
    UIInput::Click(DotObject(2));
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);
    Settle();
    EXPECT_EQ(Page(), 0);
}

TEST_F(Pages, PagesFadeAndShrinkWithTheirDistanceFromTheCentre) {
    // Pages 200 wide in a 1600 viewport: page k's centre lies 200k - 700 - s from the centre
    // at scroll position s.
    Build(10, 0, 200, 1600);
    scroller->mCrossFade = true;
    scroller->mDoScale = true;
    list->itemSnapEnable = false;  // hold the list where it is put
    auto pageAt = [&](int32_t k) { return list->GetShownItemByItemIndex(k)->gameObject(); };
    auto alpha = [&](int32_t k, const std::string& child = "") {
        auto go = child.empty() ? pageAt(k) : pageAt(k)->transform()->Find(child)->gameObject();
        return go->GetComponent<ui::Graphic>()->color().a;
    };
    auto scale = [&](int32_t k, const std::string& child) { return pageAt(k)->transform()->Find(child)->localScale(); };
    list->SetScrollPosition(150);  // page 6 is 350 away
    frames.Step(0.1f);
    EXPECT_NEAR(alpha(6), 0.5f, 1e-5);
    EXPECT_NEAR(alpha(6, "Raw"), 0.5f, 1e-5);  // inactive raw images too
    EXPECT_NEAR(alpha(6, "Icon"), 0.5f, 1e-5);
    EXPECT_NEAR(alpha(6, "Hidden"), 1, 1e-5);  // inactive images are left alone
    EXPECT_NEAR(pageAt(6)->GetComponent<CanvasGroup>()->alpha, 0.5f, 1e-5);
    EXPECT_NEAR(scale(6, "Icon").x, 0.5f, 1e-5);
    EXPECT_NEAR(scale(6, "Icon/Deep").y, 0.5f, 1e-5);
    EXPECT_EQ(scale(6, "Icon/Deep").z, 1);
    EXPECT_EQ(scale(6, "Hidden").x, 1);
    EXPECT_EQ(pageAt(6)->transform()->localScale().x, 1);  // not the page's own
    list->SetScrollPosition(0);  // pages 0 and 7 at 700: nothing left of them
    frames.Step(0.1f);
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(7), 0);
    EXPECT_EQ(scale(7, "Icon").x, 0);
    list->SetScrollPosition(100);  // page 4 at the centre
    frames.Step(0.1f);
    EXPECT_EQ(alpha(4), 1);
    EXPECT_EQ(scale(4, "Icon").x, 1);
    EXPECT_EQ(scale(4, "Icon").y, 1);
}

TEST_F(Pages, WithoutFadeOrScaleNothingIsTouched) {
    Build(10, 0, 200, 1600);
    list->itemSnapEnable = false;
    list->SetScrollPosition(50);
    frames.Step(0.1f);
    auto page = list->GetShownItemByItemIndex(5)->gameObject();
    EXPECT_EQ(page->GetComponent<ui::Image>()->color().a, 1);
    EXPECT_EQ(page->transform()->Find("Icon")->localScale().x, 1);
}

TEST_F(Pages, HooksDoNothingOnceTheScrollerIsDestroyed) {
    Build(5, 3);
    const auto dot = DotObject(1);
    const std::string before = Dots();
    Object::DestroyImmediate(scroller);
    UIInput::Click(dot);
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);
    const std::size_t seen = changes.size();
    const float fast = -500;
    Swipe(200, {-10}, &fast);
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);  // the end-of-drag hook set no target
    Settle();  // the list still snaps on its own, to the nearest page
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(changes.size(), seen);
    EXPECT_EQ(Dots(), before);
}

TEST(PagesOddSetUps, WithoutAListOrPagesNothingHappensAndNothingIsLogged) {
    testsupport::FrameDriver frames;
    Orv::RegisterWidgetTypes();
    testsupport::LogCapture log;
    auto bare = GameObject::Create("Bare", true)->AddComponent<PageScroller>();
    bare->mCrossFade = bare->mDoScale = true;
    frames.Steps(3, 0.1f);
    EXPECT_FALSE(bare->initParam);
    EXPECT_TRUE(bare->mDotElemList.empty());

    for (int32_t count : {0, -3}) {
        auto go = GameObject::Create("List", true);
        auto list = go->AddComponent<LoopListView>();
        auto s = GameObject::Create("S", true)->AddComponent<PageScroller>();
        s->mLoopListView = list;
        s->mPageCount = count;
        int asked = 0;
        s->mOnGetItemByIndex = PageScroller::GetItemByIndex::FromFunction([&](std::shared_ptr<LoopListView>, int32_t) {
            ++asked;
            return nullptr;
        });
        frames.Steps(3, 0.1f);
        EXPECT_TRUE(list->isInited());
        EXPECT_EQ(list->ItemTotalCount(), 0);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(list->CurSnapNearestItemIndex(), -1);
    }
    EXPECT_TRUE(log.Entries().empty());
}
