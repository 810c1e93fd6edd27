// The grid scroller: rows counted from the data source, slots filled through GridAt with cells
// made from bundle templates, reused with Init, refreshed with their row, found by index.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "WidgetContent.h"
#include "assets/AssetsUtils.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "widgets/GridScroller.h"

using namespace Orv;

namespace {

// Put into a slot in place of the template's own cell, so that a test can tell from two counters
// whether a cell was set up again with Init or only refreshed.
class CountingCell : public GridCell {
public:
    int inits = 0, refreshes = 0;
    void Init() override { ++inits; }
    void RefreshGridCell() override { ++refreshes; }
};

// n cells; each slot filled with the template at `path` (synchronously or not).
class Source : public IGridScrollerDelegate {
public:
    // Read through GetNumberOfGrids, so a new value takes effect with the next ReloadData.
    int32_t n = 0;
    std::string path = "UI/Cells/Cell";
    bool async = false;
    // Noted when the scroller asks, while `got` grows only when a callback arrives; with `async`
    // set the second can lag behind the first. Entries of `got` may be null.
    std::vector<std::pair<int32_t, int32_t>> asked;  // (grid index, row)
    std::vector<std::shared_ptr<GridCell>> got;
    int32_t GetNumberOfGrids(const std::shared_ptr<GridScroller>&) override { return n; }
    void GridAt(const std::shared_ptr<GridScroller>& s, int32_t gridIndex, int32_t cellIndex) override {
        asked.emplace_back(gridIndex, cellIndex);
        // The callback keeps a plain pointer to this source, so the source has to outlive a fill
        // that is still loading.
        auto cb = GridScroller::GridCallback::FromFunction([this](std::shared_ptr<GridCell> c) { got.push_back(c); });
        if (async) s->GetGridByPrefabAsync(path, cb);
        else s->GetGridByPrefab(path, cb);
    }
};

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        app = widgettest::BootApp();
        auto go = engine::GameObject::Create("Grid", true);
        // With 3 columns the width gives a pitch of 300 / 3 = 100. The height shows two and a half
        // rows of 100, so rows 0 to 2 are active at scroll position 0.
        std::static_pointer_cast<engine::RectTransform>(go->transform())->sizeDelta = {300, 250};
        grid = go->AddComponent<GridScroller>();
        grid->SetNumOfColumns(3);
        grid->SetSizeOfGrid(100);
        source = std::make_shared<Source>();
        grid->SetGridScrollerDelegate(source);
    }
    // Searches by row index, not by place in the active list, and gives null for a row that is not
    // active.
    std::shared_ptr<GridScrollerCell> Row(int32_t row) const {
        for (const auto& v : grid->ActiveCellViews())
            if (v->cellIndex == row) return std::dynamic_pointer_cast<GridScrollerCell>(v);
        return nullptr;
    }

    // Declared first and therefore destroyed last, after the grid and the source that were made
    // while it ran.
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<GridScroller> grid;
    std::shared_ptr<Source> source;
};

}  // namespace

TEST_F(Grid, SevenCellsInThreeColumnsMakeThreeRowsAndTheLastAsksOnlyForItsCell) {
    source->n = 7;
    grid->ReloadData();
    EXPECT_EQ(grid->NumberOfCells(), 3);
    EXPECT_EQ(grid->GridCount(), 7);
    // Each cell's row is its index divided by 3, rounded down: 4 falls in row 1 and 6 in row 2.
    // Row 2 has room for 7 and 8, but they are past the count and are not asked for.
    EXPECT_EQ(source->asked, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}));
    ASSERT_EQ(source->got.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(source->got[i]->gridIndex, i);
    auto last = Row(2);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->SlotObject(0));
    EXPECT_FALSE(last->SlotObject(1));
    // Cells centred on the row at the pitch of 300 / 3.
    auto first = Row(0);
    EXPECT_FLOAT_EQ(first->SlotObject(0)->transform()->localPosition().x, -100);
    EXPECT_FLOAT_EQ(first->SlotObject(1)->transform()->localPosition().x, 0);
    EXPECT_FLOAT_EQ(first->SlotObject(2)->transform()->localPosition().x, 100);
    EXPECT_EQ(first->SlotObject(1)->GetName(), "grid_1");
    EXPECT_EQ(grid->GetGridByIndex(4), source->got[4]);
    EXPECT_EQ(grid->ActiveGridStartIndex(), 0);
}

TEST_F(Grid, ReloadingWithFewerCellsReusesSlotsAndHidesThosePastTheEnd) {
    source->n = 6;
    grid->ReloadData();
    auto row1 = Row(1);
    auto kept = row1->SlotObject(2);
    // Removed at once, so the slot does not hold two cells when a later reload looks for one.
    engine::Object::DestroyImmediate(kept->GetComponent<GridCell>());
    auto counting = kept->AddComponent<CountingCell>();  // the slot now holds a counting cell
    // Four cells need two rows, and row 1 keeps only index 3 in slot 0. Slots 1 and 2, for indices
    // 4 and 5, are switched off but their objects stay.
    source->n = 4;
    source->got.clear();
    grid->ReloadData();
    auto again = Row(1);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->SlotObject(1)->activeSelf());
    EXPECT_FALSE(again->SlotObject(2)->activeSelf());
    EXPECT_EQ(grid->GetGridByIndex(7), nullptr);  // row 2 is not shown
    // A row shown again: its cell objects are reused with Init and refreshed with the row.
    source->n = 6;
    grid->ReloadData();
    auto reused = Row(1)->SlotObject(2);
    EXPECT_EQ(reused, kept);
    // One call only: the reload with 4 cells never asked for index 5, so it left this cell alone.
    // The index below is 1 * 3 + 2 = 5.
    EXPECT_EQ(counting->inits, 1);
    EXPECT_EQ(counting->gridIndex, 5);
    grid->RefreshActiveCellViews();
    // Also shows that the two reloads did not count as refreshes.
    EXPECT_EQ(counting->refreshes, 1);
}

TEST_F(Grid, ColumnCountsBelowOneShowNoRows) {
    grid->SetNumOfColumns(0);
    EXPECT_EQ(grid->NumOfColumns(), 1);
    grid->SetNumOfColumns(-4);
    EXPECT_EQ(grid->NumOfColumns(), 1);
    // Content can still carry a column count of 0: no rows instead of a division by zero.
    auto copy = AssetsUtils::NewGameObject(AssetsUtils::Load("UI/Grids/Zero"), false);
    ASSERT_TRUE(copy);
    auto zero = copy->GetComponent<GridScroller>();
    ASSERT_TRUE(zero);
    // The count loaded with the template does not pass through the setter, which would have raised
    // it to 1.
    EXPECT_EQ(zero->NumOfColumns(), 0);
    auto own = std::make_shared<Source>();
    own->n = 5;
    zero->SetGridScrollerDelegate(own);
    zero->ReloadData();
    EXPECT_EQ(zero->NumberOfCells(), 0);
    EXPECT_EQ(zero->GetGridByIndex(3), nullptr);
    // Finding the row of an index divides by the column count as well, so the jump needs the same
    // guard; the step gives a deferred jump the chance to run.
    zero->JumpToGridIndex(3);
    app->Step();
    EXPECT_TRUE(own->asked.empty());
}

TEST_F(Grid, NoDataSourceShowsNoRowsAndAMissingTemplateFillsNothing) {
    grid->SetGridScrollerDelegate(nullptr);
    grid->ReloadData();
    EXPECT_EQ(grid->NumberOfCells(), 0);
    // -1 stands for no active row, as 0 would be a valid cell index.
    EXPECT_EQ(grid->ActiveGridStartIndex(), -1);
    source->n = 2;
    source->path = "UI/Cells/Missing";
    grid->SetGridScrollerDelegate(source);
    grid->ReloadData();
    // The callback still runs once per cell when the template cannot be found, with null, and the
    // slot stays empty.
    ASSERT_EQ(source->got.size(), 2u);
    EXPECT_EQ(source->got[0], nullptr);
    EXPECT_FALSE(Row(0)->SlotObject(0));
}

TEST_F(Grid, ATemplateWithoutACellFillsTheSlotButYieldsNoCell) {
    source->n = 1;
    source->path = "UI/Cells/Plain";
    grid->ReloadData();
    ASSERT_EQ(source->got.size(), 1u);
    EXPECT_EQ(source->got[0], nullptr);
    // Unlike a template that cannot be found, this one puts its object in the slot; only the
    // callback's cell is null.
    EXPECT_TRUE(Row(0)->SlotObject(0));
}

TEST_F(Grid, AsynchronousFillsTheSlotCapturedAtTheCall) {
    source->n = 4;
    source->async = true;
    grid->ReloadData();
    // The bundle is read by the worker pool: frames with a pause between them (a generous
    // bound, not a timing expectation).
    for (int i = 0; i < 5000 && source->got.size() < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app->Step();
    }
    ASSERT_EQ(source->got.size(), 4u);
    for (const auto& c : source->got) ASSERT_TRUE(c);
    EXPECT_EQ(grid->GetGridByIndex(3)->gridIndex, 3);
    // Index 3 is row 1, column 0: the object's name carries the column, while gridIndex carries
    // the index over the whole grid.
    EXPECT_EQ(grid->GetGridByIndex(3)->gameObject()->GetName(), "grid_0");
    EXPECT_EQ(Row(1)->SlotObject(0), grid->GetGridByIndex(3)->gameObject());
}

TEST_F(Grid, JumpWaitsForTheEndOfTheFrameAndIgnoresRowsPastTheEnd) {
    source->n = 30;  // 10 rows of 100 in a view of 250
    grid->ReloadData();
    grid->JumpToGridIndex(15);
    // The request alone moves nothing; the position changes during the next step.
    EXPECT_EQ(grid->ScrollPosition(), 0);
    app->Step();
    // Index 15 is in row 15 / 3 = 5, which starts at 5 * 100 = 500. The furthest position is 1000
    // - 250 = 750, so the end of the list does not limit this jump.
    EXPECT_FLOAT_EQ(grid->ScrollPosition(), 500);
    // Row 10, one past the last row 9. It is ignored, not limited to the end, which would give
    // 750.
    grid->JumpToGridIndex(30);
    grid->JumpToGridIndex(-3);  // row -1
    app->Step();
    EXPECT_FLOAT_EQ(grid->ScrollPosition(), 500);
    grid->gameObject()->SetActive(false);
    // A jump asked for while the object is inactive is dropped, not kept for later: after
    // reactivation the position is still 500, not 0.
    grid->JumpToGridIndex(0);
    grid->gameObject()->SetActive(true);
    app->Step();
    EXPECT_FLOAT_EQ(grid->ScrollPosition(), 500);
}

TEST_F(Grid, IsMouseLeftButtonUpHoldsForTheFrameTheFirstTouchEnds) {
    engine::Input::TouchDown(0, {10, 10});
    app->Step();
    EXPECT_FALSE(GridScroller::IsMouseLeftButtonUp());
    engine::Input::TouchUp(0, {10, 10});
    app->Step();
    EXPECT_TRUE(GridScroller::IsMouseLeftButtonUp());
    // No new input before this step, so the release must not last into a second frame.
    app->Step();
    EXPECT_FALSE(GridScroller::IsMouseLeftButtonUp());
}
