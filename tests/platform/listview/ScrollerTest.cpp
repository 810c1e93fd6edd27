// The recycling list scroller: which cells are in view, views reused by identifier, looping,
// jumps, reload timing and the scroll view it sits on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/ScrollRect.h"
#include "listview/ListViewTypes.h"
#include "listview/Scroller.h"

using namespace engine;
using namespace engine::ui;
using namespace listview;

namespace {

// Runs the scroller against a data source that logs its calls, and checks the cells in view, the
// views copied or reused, and the scroll position. On a reload the scroller asks the source for
// the count, the sizes and the views; Source answers a view request by passing a template back to
// the scroller's own GetCellView, which reuses a put-away view with the same identifier or makes a
// copy. This counter is shared by the tests through TestCell::Awake, so SetUp resets it once the
// templates exist.
int g_made = 0;

// A cell view that counts the copies made and its refreshes.
class TestCell : public ScrollerCellView {
public:
    std::string GetTypeName() const override { return "TestCell"; }
    int refreshes = 0;
    void RefreshCellView() override { ++refreshes; }

protected:
    void Awake() override { ++g_made; }
};

// `count` cells of `size`; even cells use template a, odd ones template b (when set).
class Source : public IScrollerDelegate {
public:
    int32_t count = 20;
    float size = 50;
    std::shared_ptr<ScrollerCellView> a, b;
    std::vector<std::string> calls;
    std::function<void()> duringGetCellView;

    int32_t GetNumberOfCells(const std::shared_ptr<Scroller>&) override {
        calls.push_back("count");
        return count;
    }
    float GetCellViewSize(const std::shared_ptr<Scroller>&, int32_t) override { return size; }
    std::shared_ptr<ScrollerCellView> GetCellView(const std::shared_ptr<Scroller>& s, int32_t dataIndex,
                                                  int32_t cellIndex) override {
        calls.push_back("view " + std::to_string(dataIndex) + "/" + std::to_string(cellIndex));
        // Runs while the scroller is still collecting its cells, so a test can call back into it
        // at that moment.
        if (duringGetCellView) duringGetCellView();
        if (dataIndex < 0) return nullptr;
        // With b unset, odd cells fall back to a, so clearing b in mid-test changes the identifier
        // that later odd cells ask for.
        return s->GetCellView(dataIndex % 2 == 1 && b ? b : a);
    }
};

// A scroller that is its own data source.
class SelfScroller : public Scroller, public IScrollerDelegate {
public:
    // The constructor runs before a shared_ptr owns the object, so there is none yet that could be
    // passed to SetDelegate.
    SelfScroller() { SetDelegateToSelf(); }
    std::shared_ptr<ScrollerCellView> cell;
    int32_t GetNumberOfCells(const std::shared_ptr<Scroller>&) override { return 3; }
    float GetCellViewSize(const std::shared_ptr<Scroller>&, int32_t) override { return 10; }
    std::shared_ptr<ScrollerCellView> GetCellView(const std::shared_ptr<Scroller>& s, int32_t, int32_t) override {
        return s->GetCellView(cell);
    }
};

class Scrolling : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponentTypes();
        // The template test names TestCell in its document and reads back cellIdentifier, which
        // belongs to the base class, so both the name and the inheritance have to be registered.
        ComponentRegistry::Register<TestCell>("TestCell").Inherit<ScrollerCellView>();
        source = std::make_shared<Source>();
        source->a = Template("a");
        source->b = Template("b");
        g_made = 0;  // copies only
    }
    std::shared_ptr<TestCell> Template(const std::string& id) {
        auto go = GameObject::Create("Cell" + id, true);
        auto cell = go->AddComponent<TestCell>();
        // Copies carry this identifier with them; it decides which put-away views a template may
        // take back.
        cell->cellIdentifier = id;
        MarkTemplate(go);
        return cell;
    }
    std::shared_ptr<Scroller> MakeScroller(float viewport, float spacing = 0, float padding = 0) {
        auto go = GameObject::Create("List", true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = {100, viewport};
        auto s = go->AddComponent<Scroller>();
        s->spacing = spacing;
        s->paddingStart = padding;
        // Setting the source only gets the list loaded at the next update. Tests that don't step a
        // frame call ReloadData themselves to have cells at once.
        s->SetDelegate(source);
        return s;
    }
    static std::vector<int32_t> DataIndices(const Scroller& s) {
        std::vector<int32_t> out;
        for (const auto& v : s.ActiveCellViews()) out.push_back(v->dataIndex);
        return out;
    }

    testsupport::FrameDriver frames;
    testsupport::LogCapture log;
    std::shared_ptr<Source> source;
};

}  // namespace

TEST_F(Scrolling, TheCellsInViewFollowTheViewportAndTheScrollPosition) {
    // Cells at 5, 65, 125, ... (50 long, 10 apart, after 5 of padding); the viewport is 200.
    auto s = MakeScroller(200, 10, 5);
    s->ReloadData();
    EXPECT_EQ(s->NumberOfCells(), 20);
    EXPECT_EQ(s->ScrollSize(), 995);  // 5 + 20 x 50 + 19 x 10 - 200
    // A cell that only touches the viewport's edge is out. At 115, cell 1 spans 65 to 115 and is
    // gone, while cell 5 starts at 305, before the viewport's end at 315, so the range is 2 to 5.
    // The last two rows check the limits: 5000 is held at 995 and -50 at 0.
    struct Case {
        float position;
        int32_t start, end;
    } cases[] = {{0, 0, 3}, {100, 1, 4}, {115, 2, 5}, {125, 2, 5}, {995, 16, 19}, {5000, 16, 19}, {-50, 0, 3}};
    for (const Case& c : cases) {
        s->SetScrollPosition(c.position);
        EXPECT_EQ(s->StartCellViewIndex(), c.start) << c.position;
        EXPECT_EQ(s->EndCellViewIndex(), c.end) << c.position;
        // Stops the test on a wrong size, because front() on an empty container below would be
        // undefined.
        ASSERT_EQ(s->ActiveCellViews().size(), static_cast<std::size_t>(c.end - c.start + 1)) << c.position;
        EXPECT_EQ(s->ActiveCellViews().front()->cellIndex, c.start);
    }
    // NaN compares false with both limits, so an ordinary range check can let it through. The 0 it
    // has to become also puts cell 1 at index 1 for the checks that follow.
    s->SetScrollPosition(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s->ScrollPosition(), 0);
    // A view stands at its cell's offset, as long as its cell.
    auto rt = std::static_pointer_cast<RectTransform>(s->ActiveCellViews()[1]->transform());
    // The y axis points up, so a cell 65 below the start has a negative position.
    EXPECT_EQ(rt->anchoredPosition().y, -65);
    EXPECT_EQ(rt->sizeDelta.y, 50);
}

TEST_F(Scrolling, ViewsThatScrollOutAreReusedOnlyForTheirOwnIdentifier) {
    auto s = MakeScroller(200);  // four cells in view: a b a b
    s->ReloadData();
    EXPECT_EQ(g_made, 4);
    auto first = s->ActiveCellViews().front();  // cell 0, an "a"
    // Cell 0 spans 0 to 50 and only touches the new viewport start, so it is put away, and cell 4
    // at 200 can take its view in the same move.
    s->SetScrollPosition(50);                   // cell 0 goes, cell 4 (an "a") comes
    EXPECT_EQ(g_made, 4);
    EXPECT_EQ(s->GetCellViewAtDataIndex(4), first);
    EXPECT_TRUE(first->active);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(first->dataIndex, 4);

    s->SetScrollPosition(100);  // cell 1 (b) goes, cell 5 (b) takes it
    EXPECT_EQ(g_made, 4);
    source->b = nullptr;  // from now on every cell is an "a"
    s->SetScrollPosition(150);  // cell 6 would be an "a" anyway; cell 2 leaves
    // Cell 3, a "b", leaves as cell 7 arrives. The identifiers differ, so the count of copies
    // rises to 5 and the "b" stays put away, inactive.
    s->SetScrollPosition(200);  // cell 7 is now an "a", but only a "b" was put away: a new copy
    EXPECT_EQ(g_made, 5);
    EXPECT_EQ(s->RecycledCellViews().size(), 1u);
    EXPECT_EQ(s->RecycledCellViews().front()->cellIdentifier, "b");
    EXPECT_FALSE(s->RecycledCellViews().front()->gameObject()->activeSelf());
}

TEST_F(Scrolling, RefreshReachesEveryViewShownAndAMissingViewLeavesItsCellEmpty) {
    auto s = MakeScroller(100);
    s->ReloadData();
    s->RefreshActiveCellViews();
    for (const auto& v : s->ActiveCellViews()) EXPECT_EQ(std::static_pointer_cast<TestCell>(v)->refreshes, 1);
    source->a = nullptr;
    source->b = nullptr;
    s->ReloadData();
    EXPECT_TRUE(s->ActiveCellViews().empty());
    // The range comes from the cells' offsets and not from the views: a viewport of 100 holds
    // cells 0 and 1 of 50 each, even though neither has a view.
    EXPECT_EQ(s->StartCellViewIndex(), 0);
    EXPECT_EQ(s->EndCellViewIndex(), 1);
}

TEST_F(Scrolling, ALoopingListShowsThreeCopiesAndWrapsIntoTheMiddleOne) {
    source->count = 5;
    source->size = 100;
    auto s = MakeScroller(250);
    // Set before the reload, which lays out the copies. One copy is 5 x 100 = 500 long, so the
    // middle one starts at 500 and its first cell has index 5 but data index 0.
    s->loop = true;
    s->ReloadData();
    EXPECT_EQ(s->NumberOfCells(), 5);
    EXPECT_EQ(s->ScrollPosition(), 500);  // the middle copy's first cell
    EXPECT_EQ(DataIndices(*s), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(s->ActiveCellViews().front()->cellIndex, 5);
    // One copy's length is added, 200 + 500 = 700, where cells 7, 8 and 9 show the same entries 2,
    // 3 and 4.
    s->SetScrollPosition(200);  // before the middle copy: the same place in it
    EXPECT_EQ(s->ScrollPosition(), 700);
    EXPECT_EQ(DataIndices(*s), (std::vector<int32_t>{2, 3, 4}));
    // Entry 4 stands at 400, 900 and 1400. From 700 these are 300, 200 and 700 away, so 900 is
    // chosen.
    s->JumpToDataIndex(4, 0, 0, false);  // the nearest copy of entry 4 is the middle one
    EXPECT_EQ(s->ScrollPosition(), 900);
}

TEST_F(Scrolling, JumpsPutACellAtTheViewportStartWithTheirOffsets) {
    auto s = MakeScroller(200, 10);
    s->ReloadData();
    s->JumpToDataIndex(3);  // cell 3 starts at 180; the spacing before it shows
    EXPECT_EQ(s->ScrollPosition(), 170);
    // The first fraction is of the viewport, 0.5 x 200, and is taken off; the second is of the
    // cell, 0.5 x 50, and is added. The last argument leaves out the spacing that the jump above
    // subtracted.
    s->JumpToDataIndex(3, 0.5f, 0.5f, false);  // its middle at the viewport's middle
    EXPECT_EQ(s->ScrollPosition(), 180 - 100 + 25);
    // Valid entries run from 0 to 19. A jump to either side of them is ignored and leaves the
    // position at 105.
    s->JumpToDataIndex(20);
    s->JumpToDataIndex(-1);
    EXPECT_EQ(s->ScrollPosition(), 105);
    // Cell 19 starts at 1140, which less the spacing gives 1130, but the list can scroll no
    // further than 20 x 50 + 19 x 10 - 200 = 990.
    s->JumpToDataIndex(19);  // kept inside the list
    EXPECT_EQ(s->ScrollPosition(), s->ScrollSize());
}

TEST_F(Scrolling, ANewDataSourceReloadsAtTheNextUpdateAndAReloadAskedDuringOneWaits) {
    auto s = MakeScroller(100);
    EXPECT_EQ(s->NumberOfCells(), 0);
    frames.Step();
    EXPECT_EQ(s->NumberOfCells(), 20);
    source->calls.clear();
    bool once = true;
    source->duringGetCellView = [&] {
        if (!once) return;
        // Cleared before the nested reload, so that the reload it leads to does not ask for yet
        // another.
        once = false;
        s->ReloadData();  // from inside the scroller's own call
    };
    s->ReloadData();
    // The nested request does not restart the pass under way: the count is asked once and both
    // views once. The next update then makes a whole second pass.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"count", "view 0/0", "view 1/1"}));
    source->calls.clear();
    frames.Step();
    EXPECT_EQ(source->calls, (std::vector<std::string>{"count", "view 0/0", "view 1/1"}));
}

TEST_F(Scrolling, TheScrollViewOnTheScrollerMovesItAndIsMovedByIt) {
    auto go = GameObject::Create("List", true);
    std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = {100, 200};
    auto sr = go->AddComponent<ScrollRect>();
    auto content = GameObject::Create("Content", true);
    content->transform()->SetParent(go->transform(), false);
    sr->content = std::static_pointer_cast<RectTransform>(content->transform());
    // With anchors and pivot at the top left, the content's y is the distance scrolled: raising it
    // by 300 brings what lies 300 below the top to the viewport's start.
    sr->content->anchorMin = sr->content->anchorMax = {0, 1};
    sr->content->pivot = {0, 1};
    sr->horizontal = false;
    auto s = go->AddComponent<Scroller>();
    s->SetDelegate(source);
    s->ReloadData();
    EXPECT_EQ(sr->content->sizeDelta.y, 1000);  // the content is as long as the list
    EXPECT_EQ(s->ActiveCellViews().front()->transform()->parent(), sr->content);
    // Moves the scroll view first, and the scroller follows: 300 / 50 makes cell 6 the first in
    // view. The call after it goes the other way, from scroller to content.
    sr->SetContentPosition({0, 300});
    EXPECT_EQ(s->ScrollPosition(), 300);
    EXPECT_EQ(s->StartCellViewIndex(), 6);
    s->SetScrollPosition(100);
    EXPECT_EQ(sr->content->anchoredPosition().y, 100);
    EXPECT_EQ(s->StartCellViewIndex(), 2);
}

TEST_F(Scrolling, AScrollerCanBeItsOwnDataSource) {
    auto go = GameObject::Create("Self", true);
    std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = {100, 100};
    auto s = go->AddComponent<SelfScroller>();
    s->cell = source->a;
    // The cast picks out the delegate base, whose address within the object can differ from that
    // of the Scroller base.
    EXPECT_EQ(s->Delegate().get(), static_cast<IScrollerDelegate*>(s.get()));
    // No SetDelegate call is needed: the delegate set in the constructor loads the list at the
    // first update, by which time cell has been assigned. Three cells of 10 all fit in 100.
    frames.Step();
    EXPECT_EQ(s->ActiveCellViews().size(), 3u);
}

TEST_F(Scrolling, TemplatesCarryTheScrollerAndItsCellsWithTheirAuthoredValues) {
    using namespace testsupport;
    Json list = NodeDoc("List",
                        {ComponentDoc("RectTransform", {{"sizeDelta", {100, 300}}}),
                         ComponentDoc("Scroller", {{"scrollDirection", "Horizontal"},
                                                   {"spacing", 4},
                                                   {"paddingStart", 2},
                                                   {"paddingEnd", 3},
                                                   {"loop", true},
                                                   {"container", ObjectRef("box")}})},
                        {NodeDoc("Box", {ComponentDoc("RectTransform")}),
                         NodeDoc("Cell", {ComponentDoc("RectTransform"), ComponentDoc("TestCell", {{"cellIdentifier", "row"}})})});
    // Gives the Box node the id that the container reference names. The reference must lead to the
    // Box of the copy, as the check on container shows.
    list["children"][0]["id"] = "box";
    BundleWriter w("lists");
    w.AddJson(AssetKind::Template, "List", TemplateDoc(list));
    auto bundle = LoadBundle(w);
    ASSERT_TRUE(bundle);
    auto copy = Instantiate(bundle->LoadAsset<GameObject>("List"));
    auto s = copy->GetComponent<Scroller>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->scrollDirection, Scroller::ScrollDirection::Horizontal);
    EXPECT_EQ(s->spacing, 4);
    EXPECT_EQ(s->paddingStart, 2);
    EXPECT_EQ(s->paddingEnd, 3);
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->container, copy->transform()->Find("Box"));
    EXPECT_EQ(copy->transform()->Find("Cell")->gameObject()->GetComponent<ScrollerCellView>()->cellIdentifier, "row");
    AssetBundle::UnloadAllAssetBundles(true);
}

TEST_F(Scrolling, CellsInViewAreFoundAlikeWithEmptyCellsAndWithOverlappingOnes) {
    // Sizes with empty cells among them; with spacing 4 the starts grow, with -30 cells overlap.
    class Sizes : public Source {
    public:
        std::vector<float> sizes{40, 0, 0, 25, 60, 0, 10, 80, 0, 35, 50, 0};
        int32_t GetNumberOfCells(const std::shared_ptr<Scroller>&) override { return static_cast<int32_t>(sizes.size()); }
        float GetCellViewSize(const std::shared_ptr<Scroller>&, int32_t i) override {
            return sizes[static_cast<std::size_t>(i)];
        }
    };
    for (const float spacing : {4.0f, 0.0f, -30.0f}) {
        auto sizes = std::make_shared<Sizes>();
        sizes->a = source->a;
        auto s = MakeScroller(70, spacing);
        s->SetDelegate(sizes);
        s->ReloadData();
        for (float p = 0; p <= s->ScrollSize(); p += 1) {
            s->SetScrollPosition(p);
            // Every cell looked at one by one: in view when it overlaps the viewport, or for an
            // empty cell when it starts inside it.
            int32_t start = -1, end = -1;
            // The scan goes through to the last cell instead of stopping at the first miss, since
            // with overlapping cells a later one may still be in view.
            for (int32_t i = 0; i < s->NumberOfCells(); ++i) {
                const float a = s->GetCellOffset(i), size = sizes->sizes[static_cast<std::size_t>(i)];
                const float from = s->ScrollPosition(), to = from + 70;
                // An empty cell can never overlap anything, so it counts by its start alone. With
                // spacing 0 at position 40, cell 0 spans 0 to 40 and is out, while empty cell 1
                // starts at 40 and is in, so the range begins at 1.
                const bool in = size > 0 ? a < to && a + size > from : a >= from && a < to;
                if (!in) continue;
                if (start < 0) start = i;
                end = i;
            }
            ASSERT_EQ(s->StartCellViewIndex(), start) << spacing << " at " << p;
            ASSERT_EQ(s->EndCellViewIndex(), end) << spacing << " at " << p;
        }
        Object::DestroyImmediate(s->gameObject());
    }
}
