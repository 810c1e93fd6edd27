// The UI widgets and the list stand-ins as scripts reach them through the registry's tree.
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "engine/GameObject.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIInput.h"
#include "listview/ListViewTypes.h"
#include "listview/LoopListView.h"
#include "listview/Scroller.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Members are destroyed in reverse order, so the Lua state goes before the log capture and the
// frame driver that were built ahead of it.
class UiScript : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    testsupport::LogCapture logs;
    testsupport::LuaHarness lua{[](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    }};

    // Passing true to Create gives the object a RectTransform, which the unchecked cast relies on.
    // The size is set before the component is added, so the component finds it from the start.
    template <class T>
    std::shared_ptr<T> Make(const std::string& name, Vector2 size = {100, 100}) {
        auto go = GameObject::Create(name, true);
        std::static_pointer_cast<RectTransform>(go->transform())->sizeDelta = size;
        return go->AddComponent<T>();
    }
    // Hands the value over as an argument of a small Lua function that stores it in _G, so the
    // object enters the script the same way as in any call from C++. Defining that function again
    // for each global does no harm.
    template <class T>
    void Global(const std::string& name, const std::shared_ptr<T>& v) {
        lua.Run("function __set(k, v) _G[k] = v end");
        lua.State().CallGlobal("__set", name, v);
    }
};

// Shows cell i as a view of one template, 50 pixels each.
class FixedSource : public listview::IScrollerDelegate {
public:
    // Must be set before the scroller loads its data, since each requested cell is made from it.
    std::shared_ptr<listview::ScrollerCellView> cellTemplate;
    // With 50 pixels per cell the content is 20 * 50 = 1000 pixels long; the positions expected in
    // the scroller test follow from this.
    int32_t GetNumberOfCells(const std::shared_ptr<listview::Scroller>&) override { return 20; }
    float GetCellViewSize(const std::shared_ptr<listview::Scroller>&, int32_t) override { return 50; }
    std::shared_ptr<listview::ScrollerCellView> GetCellView(const std::shared_ptr<listview::Scroller>& s, int32_t,
                                                            int32_t) override {
        return s->GetCellView(cellTemplate);
    }
};

}  // namespace

TEST_F(UiScript, ScriptsSetTextsAndHandleClicksWithFunctions) {
    auto button = Make<Button>("Ok");
    auto label = Make<Text>("Label");
    Global("button", button);
    Global("label", label);
    // The first click makes the count 1. "extra" is added and removed again, which works only if
    // the same Lua function is recognised as the same listener, so the second click adds 1 + 100
    // and gives 102. The disabled button then leaves it at 102, and a number in place of a
    // function is refused with an error.
    lua.Run(R"(
        label.text = "Hello"
        label.fontSize = 24
        label.color = Color.New(1, 0, 0, 1)
        clicks = 0
        button.onClick:AddListener(function() clicks = clicks + 1 end)
        Engine.EventSystems.UIInput.Click(button.gameObject)
        expect_eq(clicks, 1)

        local extra = function() clicks = clicks + 10 end
        button.onClick:AddListener(extra)
        button.onClick:RemoveListener(extra)
        local made = Engine.Events.EventAction(function() clicks = clicks + 100 end)
        button.onClick:AddListener(made)
        Engine.EventSystems.UIInput.Click(button.gameObject)
        expect_eq(clicks, 102)
        button.onClick:RemoveListener(made)

        button.interactable = false
        Engine.EventSystems.UIInput.Click(button.gameObject)
        expect_eq(clicks, 102)
        expect_eq(button:IsInteractable(), false)
        expect_error(function() button.onClick:AddListener(3) end, "expected")
    )");
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->fontSize(), 24);
    EXPECT_EQ(label->color(), (Color{1, 0, 0, 1}));
    button->SetInteractable(true);
    button->onClick->Invoke();  // raised by the engine: the script's function runs
    // Only the very first function is left, so the count goes from 102 to 103; had "made" stayed,
    // it would be 203.
    lua.Run("expect_eq(clicks, 103)");
}

// The error must not travel through Click into the calling script: otherwise lua.Run would stop
// there, and the second listener would never be added or counted.
TEST_F(UiScript, AScriptErrorInAListenerIsReportedByTheClickAndLaterClicksStillWork) {
    auto button = Make<Button>("Ok");
    Global("button", button);
    lua.Run(R"(
        button.onClick:AddListener(function() error("listener broke") end)
        Engine.EventSystems.UIInput.Click(button.gameObject)
        button.onClick:RemoveAllListeners()
        n = 0
        button.onClick:AddListener(function() n = n + 1 end)
        Engine.EventSystems.UIInput.Click(button.gameObject)
        expect_eq(n, 1)
    )");
    EXPECT_TRUE(logs.Contains("listener broke"));
}

TEST_F(UiScript, ValueWidgetsReportToScriptFunctionsWithTheirValues) {
    auto slider = Make<Slider>("Volume");
    auto toggle = Make<Toggle>("Music");
    auto field = Make<InputField>("Name");
    Global("slider", slider);
    Global("toggle", toggle);
    Global("field", field);
    // The range and whole numbers are set before the value: 2.5 becomes 2, and 2 / 10 gives 0.2.
    // Setting them reports nothing, as the first entry is "slider 2". Typing "abcd" with a limit
    // of 3 reports once, with "abc", and not once per character. After the direction checks a
    // second listener is added, so the value 4 is reported by both, and the last entry is "made 4"
    // because listeners run in the order added.
    lua.Run(R"(
        local got = {}
        slider.onValueChanged:AddListener(function(v) got[#got + 1] = "slider " .. v end)
        toggle.onValueChanged:AddListener(function(on) got[#got + 1] = "toggle " .. tostring(on) end)
        field.onValueChanged:AddListener(function(s) got[#got + 1] = "field " .. s end)
        field.onEndEdit:AddListener(function(s) got[#got + 1] = "end " .. s end)
        slider.maxValue = 10
        slider.wholeNumbers = true
        slider.value = 2.5
        expect_eq(slider.value, 2)
        expect_near(slider.normalizedValue, 0.2, 1e-6)
        toggle.isOn = true
        field.characterLimit = 3
        expect_eq(Engine.EventSystems.UIInput.Type(field, "abcd"), true)
        expect_eq(field.isFocused, true)
        Engine.EventSystems.UIInput.EndEdit(field)
        expect_eq(table.concat(got, ","), "slider 2,toggle true,field abc,end abc")
        expect_error(function() slider.direction = 7 end, "direction must be 0 to 3")
        slider.direction = Engine.UI.AxisValue.BottomToTop
        expect_eq(slider.direction, 2)
        -- a callback of another event's action type is refused
        expect_error(function() slider.onValueChanged:AddListener(Engine.Events.EventAction(function() end)) end,
                     "Engine.Events.EventAction<float> expected")
        slider.onValueChanged:AddListener(Engine.Events.EventAction_float(function(v) got[#got + 1] = "made " .. v end))
        slider.value = 4
        expect_eq(got[#got], "made 4")
    )");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(UiScript, ScriptsDriveTheScrollerAndProvideLoopListItems) {
    listview::RegisterComponentTypes();
    // The view is 200 pixels high and a cell 50, so four cells, 0 to 3, are shown at the start.
    auto scroller = Make<listview::Scroller>("List", {100, 200});
    auto source = std::make_shared<FixedSource>();
    auto cellRoot = GameObject::Create("Cell", true);
    source->cellTemplate = cellRoot->AddComponent<listview::ScrollerCellView>();
    // Set on the template, and read back by the script from a shown view, so it has to carry over
    // to the copies.
    source->cellTemplate->cellIdentifier = "cell";
    // Marked only once its component is in place and filled in; from here on the object serves as
    // the source of copies.
    MarkTemplate(cellRoot);
    scroller->SetDelegate(source);
    Global("scroller", scroller);
    // Jumping to index 10 scrolls to 10 * 50 = 500, which is below the furthest position of 1000 -
    // 200 = 800 and so is not cut short. Cell 11 is then in view, while cell 0 has left it and
    // gives nil.
    lua.Run(R"(
        scroller:ReloadData()
        expect_eq(scroller.NumberOfCells, 20)
        expect_eq(scroller.StartCellViewIndex, 0)
        expect_eq(scroller.EndCellViewIndex, 3)
        scroller:JumpToDataIndex(10)
        expect_eq(scroller.ScrollPosition, 500)
        expect_eq(scroller.StartCellViewIndex, 10)
        local view = scroller:GetCellViewAtDataIndex(11)
        expect_eq(view.cellIdentifier, "cell")
        expect_eq(view.dataIndex, 11)
        expect_eq(scroller:GetCellViewAtDataIndex(0), nil)
    )");

    // At 40 pixels a row, two rows cover 80 of the 100 pixels and a third is needed to fill the
    // view, which is why the callback is asked for 0, 1 and 2 and no more.
    auto list = Make<listview::LoopListView>("Pages", {100, 100});
    auto row = GameObject::Create("Row", true);
    std::static_pointer_cast<RectTransform>(row->transform())->sizeDelta = {100, 40};
    row->AddComponent<listview::LoopListViewItem>();
    MarkTemplate(row);
    // The script asks for items by the object's name: "Row" is found here, "Nothing" is not and
    // gives nil.
    list->itemPrefabs = {row};
    Global("list", list);
    // The callback gets the list itself as its view and returns the item it filled in. The number
    // stored there stays with the item: index 2 gives 2 * 2 = 4 when the item is looked up later.
    lua.Run(R"(
        asked = {}
        list:InitListView(10, function(view, index)
          asked[#asked + 1] = index
          local item = view:NewListViewItem("Row")
          item.userIntData = index * 2
          return item
        end)
        expect_eq(table.concat(asked, ","), "0,1,2")
        expect_eq(list.ShownItemCount, 3)
        local item = list:GetShownItemByItemIndex(2)
        expect_eq(item.ItemIndex, 2)
        expect_eq(item.userIntData, 4)
        expect_eq(item.ItemPrefabName, "Row")
        expect_eq(item.ParentListView, list)
        expect_eq(list:NewListViewItem("Nothing"), nil)
    )");
}

namespace {

TEST_F(UiScript, GraphicsWithoutAMaterialShareTheDefaultOneAndTheStoredFieldStaysNull) {
    auto a = Make<Image>("A");
    auto b = Make<RawImage>("B");
    auto own = Make<Image>("Own");
    own->SetMaterial(std::make_shared<engine::Material>("UI/Glow"));
    Global("a", a);
    Global("b", b);
    Global("own", own);
    // Read from a script, "material" gives the one that is drawn with, so it is not nil even where
    // none was set. Assigning nil drops the graphic's own material and brings back the shared one.
    lua.Run(R"(
        assert(a.material ~= nil and a.material == b.material)
        assert(a.material.shaderName == "UI/Default" and own.material.shaderName == "UI/Glow")
        own.material = nil
        assert(own.material == a.material)
    )");
    // The C++ getter returns the stored field instead, which stays null for all three, so "no own
    // material" can still be told from "the default one".
    EXPECT_EQ(a->material(), nullptr);
    EXPECT_EQ(b->material(), nullptr);
    EXPECT_EQ(own->material(), nullptr);
    EXPECT_EQ(a->materialForRendering(), Graphic::defaultGraphicMaterial());
    // There is one default material object, so a property set through one graphic shows in every
    // other graphic that has no material of its own.
    a->materialForRendering()->SetFloat("_Size", 3);
    EXPECT_FLOAT_EQ(b->materialForRendering()->GetFloat("_Size"), 3);
}

}  // namespace
