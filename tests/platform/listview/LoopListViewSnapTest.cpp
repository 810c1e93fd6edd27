// The looping list view's scrolling through its scroll view and its snapping: running offsets
// against a plain walk, drags followed with their hooks and the scroll view's speed, snapping
// to the nearest item or a set target, item distances and corners, init parameters, the start
// hook and the click listener.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"
#include "listview/ClickEventListener.h"
#include "listview/ListViewTypes.h"
#include "listview/LoopListView.h"

using namespace engine;
using namespace listview;
using engine::ui::ScrollRect;
using engine::ui::UIInput;

namespace {

std::shared_ptr<RectTransform> Rect(const std::shared_ptr<GameObject>& go) {
    return std::static_pointer_cast<RectTransform>(go->transform());
}

std::shared_ptr<GameObject> Template(const std::string& name, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    auto go = GameObject::Create(name, true);
    Rect(go)->sizeDelta = size;
    Rect(go)->pivot = pivot;
    go->AddComponent<LoopListViewItem>();
    MarkTemplate(go);
    return go;
}

// A list of pages 100 wide (templates "Page" and, every fourth entry, "Wide" at 150) across a
// 100 x 100 viewport with its pivot top-left, dragged through its scroll view.
class SnapList : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentTypes();
        UIInput::Reset();
        go = GameObject::Create("List", true);
        Rect(go)->sizeDelta = {100, 100};
        Rect(go)->pivot = {0, 1};
        scroll = go->AddComponent<ScrollRect>();
        list = go->AddComponent<LoopListView>();
        list->arrangement = LoopListView::Arrangement::LeftToRight;
        list->itemPrefabs = {Template("Page", {100, 100}), Template("Wide", {150, 100}, {0, 1})};
        list->onBeginDrag = LoopListView::ListViewAction::FromFunction([this](std::shared_ptr<LoopListView> v) {
            hooks.push_back(v == list ? "begin" : "begin?");
        });
        list->onEndDrag = LoopListView::ListViewAction::FromFunction([this](std::shared_ptr<LoopListView>) {
            hooks.push_back("end v=" + std::to_string(static_cast<int>(list->ScrollVelocity())));
        });
        list->onSnapNearestChanged = LoopListView::ListViewItemAction::FromFunction(
            [this](std::shared_ptr<LoopListView>, std::shared_ptr<LoopListViewItem> item) {
                hooks.push_back("nearest " + std::to_string(item->ItemIndex()));
            });
    }
    std::shared_ptr<LoopListView::OnGetItemByIndex> Provider() {
        return LoopListView::OnGetItemByIndex::FromFunction([](std::shared_ptr<LoopListView> v, int32_t i) {
            return v->NewListViewItem(i % 4 == 3 ? "Wide" : "Page");
        });
    }
    // A press at x, a drag begun 20 px to the left, then each step's move by `dx` a frame of
    // `dt` later; the release follows the last move at once.
    void Swipe(float x, const std::vector<float>& moves, float dt = 0.1f) {
        UIInput::Press(go, {x, -50});
        x -= 20;
        UIInput::Move(go, {x, -50});
        for (float dx : moves) {
            frames.Step(dt);
            x += dx;
            UIInput::Move(go, {x, -50});
        }
        // The scroll view measures its speed at the late update: the frame after the last move
        // makes that move the release speed.
        frames.Step(dt);
        UIInput::Release(go, {x, -50});
    }

    testsupport::FrameDriver frames;
    std::shared_ptr<GameObject> go;
    std::shared_ptr<ScrollRect> scroll;
    std::shared_ptr<LoopListView> list;
    std::vector<std::string> hooks;
};

}  // namespace

TEST_F(SnapList, RunningOffsetsMatchAPlainWalkAsItemsBecomeKnown) {
    list->itemSpacing = 7;
    list->defaultItemSize = 120;
    list->InitListView(40, Provider());
    auto size = [](float known) { return known > 0 ? known : 120.0f; };
    auto walk = [&](int32_t index, const std::vector<float>& known) {
        float at = 0;
        for (int32_t i = 0; i < index; ++i) at += size(known[i]) + 7;
        return at;
    };
    std::vector<float> known(40, 0);
    for (float s : {0.f, 333.f, 1200.f, 2500.f, 80.f, 4000.f}) {
        list->SetScrollPosition(s);
        for (int32_t k = 0; k < list->ShownItemCount(); ++k) {
            auto item = list->GetShownItemByIndex(k);
            known[item->ItemIndex()] = item->ItemIndex() % 4 == 3 ? 150 : 100;
        }
        for (int32_t i : {0, 1, 3, 4, 17, 39, 40}) EXPECT_FLOAT_EQ(list->ItemOffset(i), walk(i, known)) << i << " at " << s;
        // The first item shown is the first whose end lies past the viewport's start.
        auto first = list->GetShownItemByIndex(0);
        ASSERT_TRUE(first);
        const int32_t f = first->ItemIndex();
        EXPECT_GT(walk(f, known) + size(known[f]), list->ScrollPosition());
        if (f > 0) {
            EXPECT_LE(walk(f - 1, known) + size(known[f - 1]), list->ScrollPosition());
        }
    }
    EXPECT_FLOAT_EQ(list->ItemOffset(-3), 0);
    EXPECT_FLOAT_EQ(list->ItemOffset(99), walk(40, known));
}

TEST_F(SnapList, ADragMovesTheListThroughItsScrollViewAndReportsItsSpeed) {
    list->InitListView(10, Provider());
    EXPECT_EQ(scroll->content, list->content);
    EXPECT_TRUE(scroll->horizontal);
    EXPECT_FALSE(scroll->vertical);
    Swipe(300, {-30, -40});
    // The scroll view moved the content 70 px; the list followed and shows entry 1 beside 0.
    EXPECT_NEAR(list->ScrollPosition(), 70, 1e-3);
    EXPECT_EQ(list->GetShownItemByIndex(0)->ItemIndex(), 0);
    EXPECT_EQ(list->GetShownItemByIndex(1)->ItemIndex(), 1);
    // The nearest entry is worked out each frame and once more at the release.
    EXPECT_EQ(hooks, (std::vector<std::string>{"begin", "nearest 0", "nearest 1", "end v=-400"}));
    EXPECT_FALSE(list->IsDraging());
    // Entry 1's top-left corner: 100 - 70 px right of the viewport's left edge; across the
    // list the item keeps its own place (centred on the content's top edge).
    const Vector3 c = list->GetItemCornerPosInViewPort(list->GetShownItemByItemIndex(1));
    EXPECT_NEAR(c.x, 30, 1e-3);
    EXPECT_NEAR(c.y, 50, 1e-3);
    const Vector3 rb = list->GetItemCornerPosInViewPort(list->GetShownItemByItemIndex(1), LoopListView::ItemCorner::RightBottom);
    EXPECT_NEAR(rb.x, 130, 1e-3);
    EXPECT_NEAR(rb.y, -50, 1e-3);
    // Without snapping the scroll view glides on and the list goes with it.
    frames.Step(0.1f);
    EXPECT_GT(list->ScrollPosition(), 70.5f);
}

TEST_F(SnapList, DistancesToTheSnapCentreAndTheNearestItem) {
    list->InitListView(10, Provider());
    list->SetScrollPosition(30);
    list->UpdateAllShownItemSnapData();
    // The centre is at 30 + 50; entry 0's centre at 50, entry 1's at 150.
    EXPECT_NEAR(list->GetShownItemByItemIndex(0)->DistanceWithViewPortSnapCenter(), -30, 1e-3);
    EXPECT_NEAR(list->GetShownItemByItemIndex(1)->DistanceWithViewPortSnapCenter(), 70, 1e-3);
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 0);
    list->SetScrollPosition(280);  // entries 2 (200..300) and 3 (wide, 300..450)
    list->UpdateAllShownItemSnapData();
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 3);
    EXPECT_NEAR(list->GetShownItemByItemIndex(2)->DistanceWithViewPortSnapCenter(), 250 - 330, 1e-3);
    EXPECT_NEAR(list->GetShownItemByItemIndex(3)->DistanceWithViewPortSnapCenter(), 375 - 330, 1e-3);
    EXPECT_EQ(hooks, (std::vector<std::string>{"nearest 0", "nearest 3"}));
    // Other pivots: the viewport's left edge against the items' left edges.
    list->viewPortSnapPivot = {0, 0.5f};
    list->itemSnapPivot = {0, 0.5f};
    list->UpdateAllShownItemSnapData();
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 3);
    EXPECT_NEAR(list->GetShownItemByItemIndex(2)->DistanceWithViewPortSnapCenter(), -80, 1e-3);
    EXPECT_NEAR(list->GetShownItemByItemIndex(3)->DistanceWithViewPortSnapCenter(), 20, 1e-3);
    // Not shown: by its offset, entry 7 still counting the default length.
    EXPECT_NEAR(list->DistanceToSnapCenter(9), 9 * 100 + 50 - 280, 1e-3);
}

TEST_F(SnapList, ASlowReleaseSnapsToTheNearestItemAndAFastOneGlidesFirst) {
    list->itemSnapEnable = true;
    list->InitListView(10, Provider());
    frames.Step(0.1f);
    Swipe(300, {-10, -10});  // 20 px at 100 px/s: below the default threshold (145)
    EXPECT_EQ(hooks.back(), "end v=-100");
    frames.Steps(60, 1.0f / 30);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 0);
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 0);
    EXPECT_EQ(scroll->velocity().x, 0);

    Swipe(300, {-30, -30});  // 60 px at 300 px/s: the scroll view glides, then the list snaps
    frames.Step(1.0f / 30);
    EXPECT_GT(list->ScrollPosition(), 60.5f);
    frames.Steps(90, 1.0f / 30);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 100);
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"nearest 0", "begin", "end v=-100", "begin", "nearest 1", "end v=-300"}));
}

TEST_F(SnapList, ASetTargetIsReachedEvenWhenNotShownAndClearingStopsTheSnap) {
    list->itemSnapEnable = true;
    list->InitListView(30, Provider());
    list->SetSnapTargetItemIndex(20);  // far off screen
    EXPECT_EQ(list->CurSnapTargetItemIndex(), 20);
    frames.Steps(120, 1.0f / 30);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->ItemOffset(20));
    EXPECT_EQ(list->CurSnapNearestItemIndex(), 20);
    // The snap moves no faster than the maximum it was given.
    list->SetSnapTargetItemIndex(10, 300);
    const float before = list->ScrollPosition();
    frames.Step(0.1f);
    EXPECT_LE(before - list->ScrollPosition(), 30.5f);
    EXPECT_GT(before - list->ScrollPosition(), 0);
    list->ClearSnapData();
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);
    list->SetSnapTargetItemIndex(30);  // outside the list: ignored
    list->SetSnapTargetItemIndex(-1);
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);
    list->SetSnapTargetItemIndex(29);
    frames.Steps(200, 1.0f / 30);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), list->ItemOffset(29));
    EXPECT_EQ(list->CurSnapTargetItemIndex(), -1);  // finished
}

TEST_F(SnapList, InitParametersAreCopiedAndOddValuesFallBackToTheDefaults) {
    auto defaults = LoopListViewInitParam::CopyDefaultInitParam();
    EXPECT_EQ(defaults->mSnapVecThreshold, 145);
    EXPECT_EQ(defaults->mSnapMoveDefaultMaxAbsVec, 3400);
    EXPECT_NE(defaults, LoopListViewInitParam::CopyDefaultInitParam());  // a fresh copy each time
    auto param = LoopListViewInitParam::CopyDefaultInitParam();
    param->mSnapVecThreshold = 99999;
    param->mSmoothDumpRate = 0;  // at once
    param->mSnapMoveDefaultMaxAbsVec = std::nanf("");
    list->itemSnapEnable = true;
    list->InitListView(10, Provider(), param);
    param->mSmoothDumpRate = 5;  // too late: the list copied the values
    frames.Step(0.1f);
    Swipe(300, {-30, -30});  // 300 px/s, under this list's threshold
    frames.Step(0.1f);
    EXPECT_FLOAT_EQ(list->ScrollPosition(), 100);  // snapped in one frame
}

TEST_F(SnapList, TheStartHookComesOnceTheListIsBothStartedAndInitialised) {
    int started = 0;
    list->onListViewStart = LoopListView::ListViewAction::FromFunction([&](std::shared_ptr<LoopListView>) { ++started; });
    frames.Step();  // started, not initialised
    EXPECT_EQ(started, 0);
    list->InitListView(3, Provider());
    EXPECT_EQ(started, 1);
    frames.Step();
    EXPECT_EQ(started, 1);

    auto other = GameObject::Create("Other", true)->AddComponent<LoopListView>();
    other->onListViewStart = list->onListViewStart;
    other->itemPrefabs = list->itemPrefabs;
    other->InitListView(3, Provider());  // initialised before its start
    EXPECT_EQ(started, 1);
    frames.Step();
    EXPECT_EQ(started, 2);
}

TEST_F(SnapList, TopToBottomListsPlaceItemsByTheirTopEdgeWhateverTheirPivot) {
    list->arrangement = LoopListView::Arrangement::TopToBottom;
    list->InitListView(5, Provider());
    EXPECT_TRUE(scroll->vertical);
    list->SetScrollPosition(40);
    // Entry 1 (pivot in the middle) spans 100..200 down the list: its top 60 px below the
    // viewport's top.
    const Vector3 c = list->GetItemCornerPosInViewPort(list->GetShownItemByItemIndex(1));
    EXPECT_NEAR(c.y, -60, 1e-3);
    EXPECT_NEAR(c.x, -50, 1e-3);  // across, the item keeps its place
    list->UpdateAllShownItemSnapData();
    EXPECT_NEAR(list->GetShownItemByItemIndex(1)->DistanceWithViewPortSnapCenter(), 150 - 90, 1e-3);
}

TEST(ClickEventListenerTest, AClickTellsTheHandlerTheObject) {
    testsupport::FrameDriver frames;
    auto dot = GameObject::Create("Dot", true);
    auto listener = dot->AddComponent<ClickEventListener>();
    std::vector<std::string> got;
    UIInput::Click(dot);  // no handler: nothing
    listener->SetClickEventHandler([&](const std::shared_ptr<GameObject>& go) { got.push_back(go->GetName()); });
    UIInput::Click(dot);
    EXPECT_EQ(got, (std::vector<std::string>{"Dot"}));
}

TEST_F(SnapList, ItemsUnderAScaledParentKeepTheTemplatesLocalLayout) {
    // A canvas-like parent: scaled down and set back; corners stay in the viewport's units.
    auto canvas = GameObject::Create("Canvas", true);
    canvas->transform()->SetLocalScale({0.25f, 0.25f, 0.25f});
    canvas->transform()->SetLocalPosition({3, 4, 100});
    go->transform()->SetParent(canvas->transform(), false);
    // The templates stand inside the scaled tree too, as when they come with the list's own.
    for (const auto& t : list->itemPrefabs) t->transform()->SetParent(canvas->transform(), false);
    list->InitListView(10, Provider());
    list->SetScrollPosition(80);
    auto item = list->GetShownItemByItemIndex(1);
    EXPECT_EQ(item->transform()->localScale().x, 1);
    EXPECT_EQ(item->transform()->localPosition().z, 0);
    EXPECT_NEAR(list->GetItemCornerPosInViewPort(item).x, 20, 1e-3);
}
