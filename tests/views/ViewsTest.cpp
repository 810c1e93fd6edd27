/*
 * Drives the script-backed behaviours, views, cells and list adapters through a running script
 * host and checks what reaches the scripts. Many checks read one log kept inside the script
 * runtime: a create call adds a letter and a class name, such as "V Panel", and an event adds the
 * class name and a code, such as "Panel 4". The codes seen here are 1 for start, 2 destroy, 3
 * focus or refresh, 4 enable and 5 disable. Events come from stepping frames and from toggling or
 * destroying objects, so the order of those calls decides the expected string. Looked-up create
 * functions stay in static caches, which have to be cleaned before another global can take effect.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LogCapture.h"
#include "ViewsFixture.h"
#include "app/LuaBehaviour.h"
#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaEngine.h"
#include "app/LuaGridCell.h"
#include "app/LuaScriptAdapters.h"
#include "app/LuaViewBehaviour.h"
#include "app/PoolManager.h"
#include "widgets/GridScroller.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "update/UpdateManager.h"

using namespace Orv;
using testsupport::AppHarness;

namespace {

// Gives each test a fresh script host loaded with the view package, and empty create-function
// caches.
class Views : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<AppHarness>(viewstest::PackageFiles());
        // The caches are static and outlive a single test, so they are emptied here; otherwise a
        // component could wake with a create function found by an earlier test. The two calls are
        // both needed because the grid cell keeps its own cache.
        LuaBehaviour::CleanFunction();
        LuaGridCell::CleanFunction();
    }
    // The log lives in the script runtime, so this reads whichever runtime is current; after a
    // restart the earlier entries are gone.
    std::string Log() { return app->Eval<std::string>("Log()"); }
    void ClearLog() { app->Run("ClearLog()"); }

    std::unique_ptr<AppHarness> app;
};

}  // namespace

TEST_F(Views, LifecycleEventsArriveWithTheirCodesInEngineOrder) {
    auto view = LuaViewBehaviour::Create("UI/Views/Panel");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->prefabName, "UI/Views/Panel");
    EXPECT_EQ(Log(), "V Panel,Panel 4");  // the create global at the wake, then the enable
    // The first frame delivers the start, code 1. It has to come before the focus and the toggling
    // for the expected order below to hold.
    app->Step();
    view->Focus(true);
    view->gameObject()->SetActive(false);
    view->gameObject()->SetActive(true);
    // Drops the script's own reference and collects garbage, so that only the component can still
    // be holding the table.
    app->Run("tables.Panel = nil; collectgarbage()");
    EXPECT_TRUE(view->table().IsValid());  // the component keeps its table alive
    // Destroying an active object disables it first, hence the closing "Panel 5,Panel 2" in the
    // log.
    engine::Object::DestroyImmediate(view->gameObject());
    EXPECT_EQ(Log(), "V Panel,Panel 4,Panel 1,Panel 3:true,Panel 5,Panel 4,Panel 5,Panel 2");
    EXPECT_FALSE(view->table().IsValid());
    EXPECT_FALSE(view->handler().IsValid());
}

TEST_F(Views, WidgetsAreBoundByNameIntoTheScriptTable) {
    // Set before the panel is made, so that its widgets are already bound into tables.Panel once
    // the step has run.
    app->Run("BindAtStart = true");
    auto view = LuaViewBehaviour::Create("UI/Views/Panel");
    app->Step();
    app->Run(R"(
        local t = tables.Panel
        assert(t.ok and t.ok.interactable ~= nil, "button")
        assert(t.label and t.label.text == "hi", "text")
        assert(t.title and t.title.name == "Title", "scene object")
        assert(t.dup == t.ok, "a button pushed after a scene object of its name wins")
    )");
    // A record whose widget was destroyed is skipped by the binding and pruned once.
    auto label = view->GetTextList().at(0)->text;
    // Only the widget goes; its record stays in the text list until ClearNoneBinding removes it.
    engine::Object::DestroyImmediate(label->gameObject());
    // Removes the entry left by the first binding, so a label found after the next AllVarBind
    // could only have come from the dead record.
    app->Run("tables.Panel.label = nil");
    view->AllVarBind();
    EXPECT_TRUE(app->Eval<bool>("tables.Panel.label == nil"));
    // The count returned is the number of records removed: the dead label now, nothing on the
    // second call. The two button records, ok and dup, still have their widgets and stay.
    EXPECT_EQ(view->ClearNoneBinding(), 1);
    EXPECT_EQ(view->ClearNoneBinding(), 0);
    EXPECT_EQ(view->GetButtonList().size(), 2u);
    view->ClearAllBinding();
    EXPECT_EQ(view->ClearNoneBinding(), 0);

    // Cell views push their scene objects last.
    auto row = LuaEnhancedScrollerCellView::Create("UI/Views/Row");
    // For this row the scene object named dup is pushed after the button of that name and
    // overwrites it, the reverse of the panel's order. The missing interactable field shows that
    // the entry is not the button.
    app->Step();
    EXPECT_TRUE(app->Eval<bool>("tables.Row.dup.name == 'Ok' and tables.Row.dup.interactable == nil"));
}

TEST_F(Views, NullTextsStayApartFromEmptyOnesAndANullNamedRecordIsNeverBound) {
    app->Run("BindAtStart = true");
    auto view = LuaViewBehaviour::Create("UI/Views/Panel");
    app->Step();
    // Null and empty text have to survive the trip between script and component as two different
    // values. The last line clears tables.Panel.ok, so that the rebinding below would show up if
    // it put the entry back.
    app->Run(R"(
        local comp = Orv.LuaBehaviour.Create('UI/Views/Plain')
        comp.luaClassName = nil
        comp.prefabName = nil
        assert(comp.luaClassName == nil and comp.prefabName == nil)
        comp.luaClassName = ""
        assert(comp.luaClassName == "")
        local info = Orv.VarBindInfo.New()
        assert(info.name == "name")
        info.name = nil
        assert(info.name == nil)
        tables.Panel.ok = nil
    )");
    // A record named null is left out of the table (a nil key) and pruned like an empty name.
    view->GetButtonList().at(0)->name.reset();
    // The dup entry is the control: it proves that the binding ran on past the record without a
    // name.
    view->AllVarBind();
    EXPECT_TRUE(app->Eval<bool>("tables.Panel.ok == nil and tables.Panel.dup ~= nil"));
    EXPECT_EQ(view->ClearNoneBinding(), 1);
}

TEST_F(Views, BindingWithoutATableIsAScriptError) {
    // This prefab's component has no class name, so creation succeeds but no script table is made
    // for it.
    auto plain = LuaBehaviour::Create("UI/Views/Empty");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->table().IsValid());
    app->Run("empty = Orv.LuaBehaviour.Create('UI/Views/Empty')");
    // The failure has to arrive as an ordinary script error that pcall can catch, with a message
    // naming the cause.
    app->Run(R"(
        local ok, err = pcall(function() empty:AllVarBind() end)
        assert(not ok and err:find("has no script table"), tostring(err))
    )");
}

TEST_F(Views, AComponentWithoutClassNameCallsNoGlobalButItsHandlerStillHearsEvents) {
    // The handler is attached after Create has returned, when the wake and the enable are already
    // over, so code 4 is missing from the expected log.
    app->Run(R"(
        empty = Orv.LuaBehaviour.Create('UI/Views/Empty')
        empty:SetHandler(function(code) log[#log + 1] = "empty " .. code end)
    )");
    app->Step();
    // This Destroy takes effect during the following step, which is when codes 5 and 2 are sent.
    app->Run("Engine.Object.Destroy(empty.gameObject)");
    app->Step();
    EXPECT_EQ(Log(), "empty 1,empty 5,empty 2");
}

TEST_F(Views, SetHandlerNilDropsLaterEvents) {
    auto plain = LuaBehaviour::Create("UI/Views/Plain");
    app->Step();
    // An empty function reference stands for nil. The disable and the destroy that follow then add
    // nothing to the log, yet the destroy still releases the script table.
    plain->SetHandler(lua::FunctionRef());
    plain->gameObject()->SetActive(false);
    engine::Object::DestroyImmediate(plain->gameObject());
    EXPECT_EQ(Log(), "B Plain,Plain 4,Plain 1");
    EXPECT_FALSE(plain->table().IsValid());
}

TEST_F(Views, TheCreateGlobalReturningNilOrAWrongValue) {
    // The cache was emptied in SetUp, so the first wake looks the global up and finds this
    // replacement.
    app->Run("CreateBehaviourFromHost = function(c) return nil end");
    auto plain = LuaBehaviour::Create("UI/Views/Plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->table().IsValid());
    // Without this the second component would go on using the cached function that returns nil,
    // and the new global would not be called.
    LuaBehaviour::CleanFunction();
    app->Run("CreateBehaviourFromHost = function(c) return 5 end");
    // Capturing has to begin before the wake, because the wrong return value is logged there
    // rather than thrown; Create still returns the component, without a table.
    testsupport::LogCapture log;
    auto other = LuaBehaviour::Create("UI/Views/Plain");
    EXPECT_TRUE(log.Contains("table expected, got number"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->table().IsValid());
}

TEST_F(Views, NoHostNoCreateCallAndNoHostMadeAtDestroy) {
    auto plain = LuaBehaviour::Create("UI/Views/Plain");  // handler set under the open host
    // Closes the host while the component still holds a handler and a table that belong to it.
    LuaEngine::PurgeInstance();
    app->Step();
    ASSERT_FALSE(LuaEngine::Current());
    auto go = engine::GameObject::Create("Late");
    // Inactive while the component is added, so that its wake waits until the class name is set.
    // With a name present, the missing table can only be due to the missing host.
    go->SetActive(false);
    auto late = go->AddComponent<LuaBehaviour>();
    late->luaClassName = "Late";
    go->SetActive(true);
    EXPECT_FALSE(late->table().IsValid());
    // The destroy has to clear the component's script references without starting a new host just
    // to deliver an event.
    engine::Object::DestroyImmediate(plain->gameObject());
    EXPECT_FALSE(LuaEngine::Current());
    EXPECT_FALSE(plain->table().IsValid());
}

TEST_F(Views, TheSharedCacheFollowsWhicheverKindWokeFirst) {
    // The first wake after a clean caches its own kind's global, B here, and the view that follows
    // uses it as well. After the next clean the view wakes first, so both log V.
    LuaBehaviour::Create("UI/Views/Plain");
    LuaViewBehaviour::Create("UI/Views/Panel");
    EXPECT_EQ(Log(), "B Plain,Plain 4,B Panel,Panel 4");
    ClearLog();
    app->Run("Orv.LuaViewBehaviour.CleanFunction()");
    LuaViewBehaviour::Create("UI/Views/Panel");
    LuaBehaviour::Create("UI/Views/Plain");
    EXPECT_EQ(Log(), "V Panel,Panel 4,V Plain,Plain 4");
    ClearLog();
    // The grid cell's cache is its own.
    LuaGridCell::CleanFunction();
    // Still logs V, because cleaning the grid cell's cache left the shared one alone.
    LuaBehaviour::Create("UI/Views/Plain");
    LuaGridCell::Create("UI/Views/Cell");
    EXPECT_EQ(Log(), "V Plain,Plain 4,G Cell");
}

TEST_F(Views, CreateFormsFromScriptsAndAsynchronously) {
    // The returned routine is stepped by hand here: the first MoveNext leaves it unfinished and
    // the second completes it. The CreateAsyncBehaviour form is left to the frames below. A
    // missing prefab gives nil in both the direct and the asynchronous form, and Reset on a
    // routine raises an error.
    app->Run(R"(
        local b = Orv.LuaBehaviour.Create("UI/Views/Plain")
        assert(b and b.prefabName == "UI/Views/Plain" and b.luaClassName == "Plain")
        assert(Orv.LuaBehaviour.Create("UI/Views/Missing") == nil)
        local v = Orv.LuaViewBehaviour.Create("UI/Views/Panel", false)
        assert(v and v.prefabName == "UI/Views/Panel")
        local ok, err = pcall(Orv.LuaBehaviour.Create)
        assert(not ok)
        got = {}
        routine = Orv.LuaViewBehaviour.CreateAsync("UI/Views/Panel", function(c) got[#got + 1] = c and c.prefabName or "nil" end)
        assert(routine:MoveNext() == true and routine:MoveNext() == false)
        Orv.LuaBehaviour.CreateAsyncBehaviour("UI/Views/Missing", function(c) got[#got + 1] = tostring(c) end, true)
        assert(not pcall(function() routine:Reset() end))
    )");
    // Gives the asynchronous creation of the missing prefab time to call back; got[1] comes from
    // the panel and got[2] is the nil result as text.
    app->Steps(3);
    EXPECT_TRUE(app->Eval<bool>("got[1] == 'UI/Views/Panel' and got[2] == 'nil'")) << app->Eval<std::string>("table.concat(got, ',')");
}

TEST_F(Views, CellsAreNamedAfterThePathAndReportOneBasedIndices) {
    auto cell = LuaGridCell::Create("UI/Views/Cell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->gameObject()->GetName(), "UI/Views/Cell");
    EXPECT_EQ(cell->prefabName, "UI/Views/Cell");
    app->Step();
    // The index is still 0 here, so the script hears 3:1; after gridIndex becomes 4 it hears 3:5.
    cell->RefreshGridCell();
    cell->gridIndex = 4;
    cell->RefreshGridCell();
    // Makes a second cell, which accounts for the second "G Cell" in the log and, once the next
    // step starts it, for the second "Cell 1".
    EXPECT_EQ(app->Eval<int>("Orv.LuaGridCell.Create('UI/Views/Cell').GridIndex"), 1);

    auto bare = LuaGridCell::Create("UI/Views/Bare");
    ASSERT_TRUE(bare);  // the component is added
    EXPECT_EQ(bare->prefabName, "UI/Views/Bare");

    auto row = LuaEnhancedScrollerCellView::Create("UI/Views/Row");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cellIdentifier, "UI/Views/Row");  // Create fills an empty identifier
    app->Step();
    // The refresh sends the data index and then the cell index, both plus one: 0 and 0 arrive as
    // 1:1, 2 and 5 as 3:6.
    row->RefreshCellView();
    row->dataIndex = 2;
    row->cellIndex = 5;
    row->RefreshCellView();
    EXPECT_EQ(row->DataIndex(), 3);
    EXPECT_EQ(row->CellIndex(), 6);
    engine::Object::DestroyImmediate(cell->gameObject());
    // Unlike behaviours and views, the cells log no enable or disable codes, so the destroyed cell
    // adds only its 2. The bare cell adds nothing.
    EXPECT_EQ(Log(), "G Cell,Cell 1,Cell 3:1,Cell 3:5,G Cell,E Row,Cell 1,Row 1,Row 3:1:1,Row 3:3:6,Cell 2");

    app->Run(R"(
        got = nil
        Orv.LuaEnhancedScrollerCellView.CreateAsyncBehaviour("UI/Views/Row", function(v) got = v end)
    )");
    // The asynchronous form sets prefabName but leaves the identifier empty, whereas Create copies
    // the path into it.
    app->Steps(2);
    EXPECT_TRUE(app->Eval<bool>("got ~= nil and got.cellIdentifier == '' and got.prefabName == 'UI/Views/Row'"));
}

TEST_F(Views, ACellViewSendsItsStartOnceEvenWhenAnEnableMadeItsTable) {
    // Without a class name at the wake the view stays without a table; the next enable makes
    // it and sends the start at once, and the engine's start that follows sends nothing more.
    auto go2 = engine::GameObject::Create("Late2");
    auto view2 = go2->AddComponent<LuaEnhancedScrollerCellView>();  // wakes and enables with no class name
    // The wake and the enable have both passed by now without making a table, since there was no
    // class name to make one for.
    EXPECT_FALSE(view2->hasInit());
    view2->luaClassName = "Row2";
    go2->SetActive(false);
    go2->SetActive(true);  // this enable makes the table and sends 1 at once
    EXPECT_TRUE(view2->hasInit());
    EXPECT_EQ(Log(), "E Row2,Row2 1");
    app->Step();  // the engine's start
    // Once initialised, a further disable and enable must not repeat the create call or the start.
    go2->SetActive(false);
    go2->SetActive(true);
    EXPECT_EQ(Log(), "E Row2,Row2 1");
    view2->Init();  // initialised: nothing
    EXPECT_EQ(Log(), "E Row2,Row2 1");
}

TEST_F(Views, APooledViewIsNotWokenAgainAndOutlivesARestartSilently) {
    auto view = LuaViewBehaviour::Create("UI/Views/Panel", true);
    ASSERT_TRUE(view);
    app->Step();
    // The pool keeps its copies under its own object, so give the spawned copy its own parent.
    auto holder = engine::GameObject::Create("Holder");
    view->transform()->SetParent(holder->transform(), false);
    // Releasing disables the view but keeps its table and handler, so the next pooled Create hands
    // back the same component.
    EXPECT_TRUE(PoolManager::Instance()->Release(view->gameObject(), 0.0f));
    auto again = LuaViewBehaviour::Create("UI/Views/Panel", true);
    EXPECT_EQ(again, view);
    EXPECT_TRUE(again->isActiveAndEnabled());
    // The pool parks a new copy once before handing it out; no second create call.
    EXPECT_EQ(Log(), "V Panel,Panel 4,Panel 5,Panel 4,Panel 1,Panel 5,Panel 4");
    again->transform()->SetParent(holder->transform(), false);

    auto oldHost = LuaEngine::Current();
    // Only requests the restart; the swap of runtimes happens inside the next step.
    UpdateManager::Instance()->PostUpdateFinish();
    app->Step();  // the restart: the old runtime closes, a new host starts
    ASSERT_NE(LuaEngine::Current(), oldHost);
    EXPECT_FALSE(view->handler().IsValid());

    // The handler of the closed runtime is never called: disable, enable and destroy are silent.
    view->gameObject()->SetActive(false);
    view->gameObject()->SetActive(true);
    view->Focus(true);
    EXPECT_THROW(view->AllVarBind(), lua::Error);  // its table is of the closed runtime
    engine::Object::DestroyImmediate(view->gameObject());
    EXPECT_FALSE(view->table().IsValid());
    // Log() now asks the new runtime, so the empty string shows that none of the old view's events
    // were sent there.
    EXPECT_EQ(Log(), "");

    // A new component wakes under the new runtime and looks its global up there.
    LuaBehaviour::Create("UI/Views/Plain");
    EXPECT_EQ(Log(), "B Plain,Plain 4");
}

TEST_F(Views, AdaptersPassIndicesWithTheBasesOfTheirForms) {
    auto go = engine::GameObject::Create("Lists", true);
    auto list = go->AddComponent<listview::Scroller>();
    auto grid = engine::GameObject::Create("Grid", true)->AddComponent<GridScroller>();
    grid->SetNumOfColumns(3);
    // rec notes its arguments as text, using select('#') so that nil arguments are kept too, and
    // writes objects as "obj". The New form hands over the operation's name and untouched
    // zero-based indices; the Create form takes separate functions and passes one-based indices.
    app->Run(R"(
        calls = {}
        function rec(...)
          local t = {}
          for i = 1, select('#', ...) do
            local v = select(i, ...)
            t[#t + 1] = type(v) == 'userdata' and 'obj' or tostring(v)
          end
          calls[#calls + 1] = table.concat(t, ' ')
        end
        function Probe(s, g, go) S, G, GO = s, g, go end
        dispatch = Orv.LuaEnhanceScrollerDelegate.New(function(op, s, a, b)
          rec(op, s, a, b)
          if op == 'GetNumberOfCells' then return 3.9 elseif op == 'GetCellViewSize' then return 2.5 end
        end)
        three = Orv.LuaEnhanceScrollerDelegate.Create(function(s) rec('n', s) return -0.5 end,
          function(s, d) rec('size', s, d) return 1 end, function(s, d, c) rec('view', s, d, c) end)
        grid = Orv.LuaGridScrollerDelegate.Create(function(s) rec('grids', s) return 7 end, function(s, g, r) rec('at', s, g, r) end)
        empty = Orv.LuaGridScrollerDelegate.New()
        touch = Orv.LuaUILongTouchDelegate.Create(nil, nil, function(o, n) rec('exit', o, n) end)
        bad = Orv.LuaEnhanceScrollerDelegate.New(function() return 5 end)
    )");
    // Hands the native objects to the script, where they become the globals S, G and GO used by
    // the next chunk.
    app->State().GetFunction("Probe").Call<void>(list, grid, go);
    // Counts are cut toward zero: 3.9 gives 3 and -0.5 gives 0. An adapter without functions
    // answers 0 or does nothing, while the 5 returned in place of a cell view raises an error.
    app->Run(R"(
        assert(dispatch:GetNumberOfCells(S) == 3)
        assert(math.abs(dispatch:GetCellViewSize(S, 0) - 2.5) < 1e-6)
        assert(dispatch:GetCellView(S, 0, 0) == nil)
        assert(three:GetNumberOfCells(S) == 0)
        three:GetCellViewSize(S, 0)
        three:GetCellView(S, 0, 0)
        assert(grid:GetNumberOfGrids(G) == 7)
        grid:GridAt(G, G.NumOfColumns, 1)
        assert(empty:GetNumberOfGrids(G) == 0)
        empty:GridAt(G, 0, 0)
        touch:OnLongClickEnter(GO)
        touch:OnLongClickExectute(GO)
        touch:OnLongClickExit(GO, 4)
        local ok, err = pcall(bad.GetCellView, bad, S, 0, 0)
        assert(not ok and tostring(err):find('expected'), tostring(err))
        G.GridScrollerDelegate = grid
        S.Delegate = three
    )");
    // The grid index 3 arrives as 4 while the argument after it stays 1, and the long-touch 4 is
    // passed on unchanged. The empty adapter, the two nil touch callbacks and the closing delegate
    // assignments leave no entry.
    EXPECT_EQ(app->Eval<std::string>("table.concat(calls, ',')"),
              "GetNumberOfCells obj nil nil,GetCellViewSize obj 0 nil,GetCellView obj 0 0,n obj,size obj 1,view obj 1 1,"
              "grids obj,at obj 4 1,exit obj 4");

    // Adapters whose runtime has closed answer 0 and null and call nothing.
    auto source = list->Delegate();
    // Keeps native references to both adapters, so that they can still be called after their
    // runtime has closed.
    auto gridSource = grid->GridScrollerDelegate();
    ASSERT_TRUE(source && gridSource);
    UpdateManager::Instance()->PostUpdateFinish();
    app->Step();
    EXPECT_EQ(source->GetNumberOfCells(list), 0);
    EXPECT_EQ(source->GetCellViewSize(list, 0), 0.0f);
    EXPECT_EQ(source->GetCellView(list, 0, 0), nullptr);
    EXPECT_EQ(gridSource->GetNumberOfGrids(grid), 0);
    EXPECT_NO_THROW(gridSource->GridAt(grid, 0, 0));
}
