// The widgets as scripts reach them through the registry's tree.
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "engine/GameObject.h"
#include "engine/assets/DataAssets.h"
#include "engine/ui/Graphic.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "widgets/Grey.h"
#include "widgets/GridScroller.h"
#include "widgets/UILongTouch.h"
#include "widgets/WidgetTypes.h"

using namespace Orv;

namespace {

// Runs Lua chunks against live components. The members are built before SetUp runs, so the Lua
// state is bound before RegisterWidgetTypes is called. They are destroyed in reverse order, so the
// Lua state goes while the frame driver and log capture still exist.
class WidgetsScript : public ::testing::Test {
protected:
    void SetUp() override { RegisterWidgetTypes(); }
    testsupport::FrameDriver frames;
    testsupport::LogCapture logs;
    testsupport::LuaHarness lua{[](lua::State& s) {
        LuaBinder::Bind(s);
        DelegateFactory::Init();
    }};
    template <class T>
    void Global(const std::string& name, const std::shared_ptr<T>& v) {
        // A Lua helper does the write to _G, because CallGlobal can only call a function by name.
        // Defining it again on each call is harmless.
        lua.Run("function __set(k, v) _G[k] = v end");
        lua.State().CallGlobal("__set", name, v);
    }
};

}  // namespace

TEST_F(WidgetsScript, GridScrollerAndCellMembers) {
    auto go = engine::GameObject::Create("Grid", true);
    auto grid = go->AddComponent<GridScroller>();
    auto cell = engine::GameObject::Create("Cell", true)->AddComponent<GridCell>();
    Global("grid", grid);
    Global("cell", cell);
    // The column count never reads back below 1 here: assigning 0 gives 1, while 4 is kept. The
    // variable got starts as "unset" so that nil afterwards proves the callback ran without a
    // cell, rather than not at all.
    lua.Run(R"(
        expect_eq(grid.NumOfColumns, 1)
        grid.NumOfColumns = 0
        expect_eq(grid.NumOfColumns, 1)
        grid.NumOfColumns = 4
        grid.SizeOfGrid = 80
        grid.prefabName = "UI/Cells/Cell"
        expect_eq(grid.GridScrollerDelegate, nil)
        expect_eq(grid:ActiveGridStartIndex(), -1)
        expect_eq(grid:GetGridByIndex(0), nil)
        expect_eq(grid:GetGridByLuaIndex(1), nil)
        -- no row is being filled: no cell, the callback still answers
        local got = "unset"
        expect_eq(grid:GetGridByPrefab("UI/Cells/Cell", function(c) got = c end), 0)
        expect_eq(got, nil)
        expect_error(function() grid:GetGridByPrefab() end, "invalid arguments to method: Orv.GridScroller.GetGridByPrefab")
        grid:ReloadData()   -- the list scroller's own members
        cell.gridIndex = 6
        expect_eq(cell.gridIndex, 6)
        cell:Init()
        cell:RefreshGridCell()
        expect_eq(cell == cell, true)
    )");
    // Read back from C++ to show that the script's assignments reached the component itself and
    // not just a value on the Lua side.
    EXPECT_EQ(grid->NumOfColumns(), 4);
    EXPECT_FLOAT_EQ(grid->SizeOfGrid(), 80);
    EXPECT_EQ(cell->gridIndex, 6);
}

TEST_F(WidgetsScript, LongTouchAndGreyMembers) {
    auto go = engine::GameObject::Create("Hold", true);
    auto touch = go->AddComponent<UILongTouch>();
    // The Image must be added before Grey, which works on the images it finds when it wakes; the
    // GreySwitch test shows that one added later is left out.
    auto image = go->AddComponent<engine::ui::Image>();
    auto grey = go->AddComponent<Grey>();
    // Needed before SetGrey is called: without a material, the call changes only the flag.
    grey->greyMats = std::make_shared<engine::Material>("UI/Grey");
    Global("touch", touch);
    Global("grey", grey);
    // The times are floats, and 0.2 has no exact float form, so it differs slightly from Lua's own
    // 0.2 and needs a tolerance. The nil passed to OnPointerDown stands for absent event data,
    // which the handler accepts.
    lua.Run(R"(
        expect_near(touch.longPressTime, 0.5, 1e-6)
        expect_near(touch.pressInterval, 0.2, 1e-6)
        expect_near(touch.startLongPressTime, 1, 1e-6)
        touch.longPressTime = 0.25
        expect_eq(touch.Delegate, nil)
        touch:OnPointerDown(nil)
        grey:SetGrey(true)
        expect_eq(grey.greyMats ~= nil, true)
    )");
    EXPECT_FLOAT_EQ(touch->longPressTime, 0.25f);
    // No frame has been stepped since the press, so this checks that OnPointerDown alone starts
    // the timing.
    EXPECT_TRUE(touch->isRunning());
    EXPECT_EQ(image->material(), grey->greyMats);
}

// Callbacks set from scripts reach the handlers (functions or the classes' delegate
// constructors), and input injected by a script takes effect at the next frame's start.
TEST_F(WidgetsScript, InputHandlerCallbacksAndInjectedInput) {
    // The counters long and backs, and clicked, are globals because later chunks read them; locals
    // such as Input end with their chunk and are declared again. The touch lands on the position
    // given to the Hold object. The variable clicked is never initialised, so nil at the end means
    // that OnClick did not run.
    lua.Run(R"(
        local Input = Engine.EventSystems.Input
        local hold = Orv.AssetsUtils.NewGameObject("Hold", "RectTransform", "Image", "LongPressOrClickEventTrigger")
        hold.transform:SetPositionXYZ(100, 100, 0)
        local trigger = hold:GetComponent("LongPressOrClickEventTrigger")
        long = 0
        trigger.OnLongPressBegin = LongPressOrClickEventTrigger.OnLongPressDelegate(function() long = long + 1 end)
        trigger.OnClick = function() clicked = true end
        local keys = Orv.AssetsUtils.NewGameObject("Keys", "UIKeyHandler"):GetComponent("UIKeyHandler")
        backs = 0
        keys.OnUIKeyEscapeCallback = Orv.UIKeyHandler.OnUIKeyEscape(function() backs = backs + 1 end)
        local box = Orv.AssetsUtils.NewGameObject("Box", "MonuseEvent")
        local m = box:GetComponent("MonuseEvent")
        m.OnClick = MonuseEvent.MonuseDelegate(function(self, parm) end)
        m.parm = nil
        expect_eq(m.parm, nil)
        m.cameraPostion = Vector3.New(1, 2, 3)
        expect_eq(m.cameraPostion.y, 2)
        expect_eq(m.checkPointerOverGameObject, true)
        local hits = Orv.AssetsUtils.NewGameObject("Hits", "RayCastHitControl"):GetComponent("RayCastHitControl")
        hits.OnDownHit = RayCastHitControl.HitDelegate(function(go) end)
        expect_eq(hits.Camera, nil)

        Input.TouchDown(0, Vector2.New(100, 100))
        Input.KeyDown(Input.KeyEscape)
        expect_eq(Input.touchCount, 0)   -- not before the next frame
        expect_error(function() Input.KeyDown(-1) end, "key code must not be negative")
    )");
    // One frame applies the queued touch and key. The "began" phase and the "down" queries are
    // checked right after it because they describe that frame only.
    frames.Step(0.05f);
    lua.Run(R"(
        local Input = Engine.EventSystems.Input
        expect_eq(Input.touchCount, 1)
        local t = Input.GetTouch(0)
        expect_eq(t.fingerId, 0)
        expect_eq(t.position.x, 100)
        expect_eq(t.phase, Input.TouchBegan)
        expect_eq(Input.GetTouch(1), nil)
        expect_eq(Input.GetMouseButtonDown(0), true)
        expect_eq(Input.GetKeyDown(Input.KeyEscape), true)
        expect_eq(backs, 1)
        Input.SetGravity(Vector3.New(0, -1, 0))
    )");
    // Six frames of 0.05 s add 0.3 s of holding. Escape is never released, yet backs must stay at
    // 1: a held key does not call back again. The long-press count is checked only as above zero,
    // so the test does not depend on how often that callback fires.
    frames.Steps(6, 0.05f);
    lua.Run(R"(
        local Input = Engine.EventSystems.Input
        expect_eq(Input.gravity.y, -1)
        expect_eq(Input.GetKeyDown(Input.KeyEscape), false)
        expect_eq(backs, 1)
        assert(long > 0, "long-press frames")
        Input.TouchUp(0, Vector2.New(100, 100))
    )");
    // The release is queued like the press, so touchCount cannot drop until a frame has run.
    frames.Steps(2, 0.05f);
    lua.Run(R"(
        expect_eq(Engine.EventSystems.Input.touchCount, 0)
        expect_eq(clicked, nil)   -- the click ending a long press is dropped
    )");
}
