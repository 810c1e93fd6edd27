// The looping list view: items asked for as they come into view, pooled by template and known
// by their ids.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "listview/ListViewTypes.h"
#include "listview/LoopListView.h"

using namespace engine;
using namespace listview;

namespace {

// Drives a looping list view with two row templates, 30 and 60 high, in a viewport 100 high.
// Provider gives the list a callback that logs the index in asked and then draws a row through the
// list's own NewListViewItem, so tests can compare what was requested with what Shown reports.
// InitListView comes first in a test, since it hands over that callback; asked is cleared before a
// later step to see that step's requests alone.
class LoopList : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentTypes();
        auto go = GameObject::Create("Pages", true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = {100, 100};
        list = go->AddComponent<LoopListView>();
        list->itemPrefabs = {Row("Small", 30), Row("Big", 60)};
    }
    static std::shared_ptr<GameObject> Row(const std::string& name, float height) {
        auto go = GameObject::Create(name, true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = {100, height};
        go->AddComponent<LoopListViewItem>();
        MarkTemplate(go);
        return go;
    }
    // Entries below `end` get a small row (a big one every third entry); the rest none.
    std::shared_ptr<LoopListView::OnGetItemByIndex> Provider(int32_t end = 1000) {
        return LoopListView::OnGetItemByIndex::FromFunction([this, end](std::shared_ptr<LoopListView> v, int32_t i) {
            asked.push_back(i);
            // The index is logged before the bound is checked, so the entry that ends the list
            // shows up in asked too.
            return i < end ? v->NewListViewItem(i % 3 == 2 ? "Big" : "Small") : nullptr;
        });
    }
    std::vector<int32_t> Shown() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->ShownItemCount(); ++i) out.push_back(list->GetShownItemByIndex(i)->ItemIndex());
        return out;
    }

    testsupport::FrameDriver frames;
    std::shared_ptr<LoopListView> list;
    std::vector<int32_t> asked;
};

}  // namespace

TEST_F(LoopList, ItemsAreAskedForUntilTheViewportIsFull) {
    list->InitListView(10, Provider());
    // 30 + 30 + 60 covers the 100 of the viewport.
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Shown(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(list->GetShownItemByItemIndex(2)->ItemPrefabName(), "Big");
    // Entry 3 starts where the three before it end, 30 + 30 + 60, though it has not been asked for
    // yet.
    EXPECT_EQ(list->ItemOffset(3), 120);
    list->InitListView(3, Provider());  // only once
    EXPECT_EQ(list->ItemTotalCount(), 10);
}

TEST_F(LoopList, ItemsLeavingTheViewGoBackToTheirTemplatesPoolAndKeepTheirIds) {
    list->InitListView(10, Provider());
    std::set<int32_t> ids;
    for (int32_t i = 0; i < list->ShownItemCount(); ++i) ids.insert(list->GetShownItemByIndex(i)->ItemId());
    EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 3}));
    auto firstSmall = list->GetShownItemByItemIndex(0);
    asked.clear();
    // The move needs two small rows and one big one, just what entries 0 to 2 put back, so the
    // pools can serve it without a new id.
    list->MovePanelToItemIndex(3);  // entries 3 (small), 4 (small), 5 (big)
    EXPECT_EQ(asked, (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(Shown(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(firstSmall->ItemIndex(), 3);  // a pooled small row came back for entry 3
    EXPECT_EQ(list->GetShownItemByItemIndex(5)->ItemId(), 3);  // the big row too
    EXPECT_EQ(list->GetShownItemByItemIndex(0), nullptr);
    EXPECT_EQ(list->NewListViewItem("Missing"), nullptr);
}

TEST_F(LoopList, ANullItemEndsTheListAndRefreshAsksAgain) {
    // Entry 0 fills only 30 of the 100, so entry 1 is asked for; its null stops the filling there
    // although the count is 10.
    list->InitListView(10, Provider(1));
    EXPECT_EQ(Shown(), (std::vector<int32_t>{0}));
    asked.clear();
    list->RefreshAllShownItem();
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1}));
    list->SetListItemCount(0);
    EXPECT_EQ(list->ShownItemCount(), 0);
    EXPECT_EQ(list->ScrollPosition(), 0);
}
