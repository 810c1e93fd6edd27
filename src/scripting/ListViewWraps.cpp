// The list stand-ins as scripts see them (module "ListView"): the recycling list scroller with
// its cell view and data-source interface, and the looping list view with its items.
#include "listview/LoopListView.h"
#include "listview/Scroller.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using namespace listview;

namespace {

// A function pointer carries no default arguments, so each argument count a script may use needs
// its own forwarder. This one passes no factor and leaves that case to ReloadData itself.
void Reload(Scroller& s) { s.ReloadData(); }
void ReloadAt(Scroller& s, float factor) { s.ReloadData(factor); }
// The four jump forwarders each add one trailing argument, so a script can stop after the index,
// the scroller offset, the cell offset or the spacing flag. What is left out is settled by
// JumpToDataIndex, not here.
void Jump(Scroller& s, int32_t dataIndex) { s.JumpToDataIndex(dataIndex); }
void JumpOffset(Scroller& s, int32_t dataIndex, float scrollerOffset) { s.JumpToDataIndex(dataIndex, scrollerOffset); }
void JumpCell(Scroller& s, int32_t dataIndex, float scrollerOffset, float cellOffset) {
    s.JumpToDataIndex(dataIndex, scrollerOffset, cellOffset);
}
void JumpFull(Scroller& s, int32_t dataIndex, float scrollerOffset, float cellOffset, bool useSpacing) {
    s.JumpToDataIndex(dataIndex, scrollerOffset, cellOffset, useSpacing);
}
// The enum goes out as a plain number, which a script can compare with the Vertical and Horizontal
// constants on the class.
int Direction(Scroller& s) { return static_cast<int>(s.scrollDirection); }
void SetDirection(Scroller& s, int d) {
    // The check comes before the cast because static_cast would accept a stray number as an enum
    // value. Passing 2 raises "scrollDirection must be 0 or 1, got 2" and leaves the old direction
    // in place.
    if (d < 0 || d > 1) throw lua::Error("scrollDirection must be 0 or 1, got " + std::to_string(d));
    s.scrollDirection = static_cast<Scroller::ScrollDirection>(d);
}

// Without the flag, the view itself decides what happens to the position, so no second copy of
// that choice is kept here.
void SetCount(LoopListView& v, int32_t n) { v.SetListItemCount(n); }
void SetCountKeep(LoopListView& v, int32_t n, bool resetPosition) { v.SetListItemCount(n, resetPosition); }
// The provider already has the view's callback type when it gets here, so turning a script value
// into one is the binding layer's work.
void Init(LoopListView& v, int32_t n, LoopListView::OnGetItemByIndex::Ptr provider) { v.InitListView(n, provider); }
void InitWith(LoopListView& v, int32_t n, LoopListView::OnGetItemByIndex::Ptr provider,
              std::shared_ptr<LoopListViewInitParam> param) {
    v.InitListView(n, provider, param);
}
// The snap and move pairs follow the same pattern: the short form leaves the last argument to the
// view, the long form passes the script's speed or offset unchanged.
void SnapTo(LoopListView& v, int32_t index) { v.SetSnapTargetItemIndex(index); }
void SnapToAtMost(LoopListView& v, int32_t index, float maxSpeed) { v.SetSnapTargetItemIndex(index, maxSpeed); }
void MoveTo(LoopListView& v, int32_t index) { v.MovePanelToItemIndex(index); }
void MoveToOffset(LoopListView& v, int32_t index, float offset) { v.MovePanelToItemIndex(index, offset); }

}  // namespace

// This is the one class here registered without a base; the others name engine::Behaviour. Each
// Reg call belongs to the class that is open, so it has to stand between BeginClass and EndClass.
void ListView_IScrollerDelegateWrap::Register(lua::Registrar& r) {
    r.BeginClass<IScrollerDelegate>("IScrollerDelegate");
    r.RegFunction("GetNumberOfCells", lua::Method<&IScrollerDelegate::GetNumberOfCells>);
    r.RegFunction("GetCellViewSize", lua::Method<&IScrollerDelegate::GetCellViewSize>);
    r.RegFunction("GetCellView", lua::Method<&IScrollerDelegate::GetCellView>);
    r.EndClass();
}

void ListView_ScrollerCellViewWrap::Register(lua::Registrar& r) {
    r.BeginClass<ScrollerCellView, engine::Behaviour>("ScrollerCellView");
    r.RegFunction("RefreshCellView", lua::Method<&ScrollerCellView::RefreshCellView>);
    r.RegVar("cellIdentifier", lua::Getter<&ScrollerCellView::cellIdentifier>, lua::Setter<&ScrollerCellView::cellIdentifier>);
    r.RegVar("dataIndex", lua::Getter<&ScrollerCellView::dataIndex>, lua::Setter<&ScrollerCellView::dataIndex>);
    r.RegVar("cellIndex", lua::Getter<&ScrollerCellView::cellIndex>, lua::Setter<&ScrollerCellView::cellIndex>);
    // The null in the setter's place leaves this variable with a getter only, while the identifier
    // and both indexes can be written.
    r.RegVar("active", lua::Getter<&ScrollerCellView::active>, nullptr);
    r.EndClass();
}

void ListView_ScrollerWrap::Register(lua::Registrar& r) {
    r.BeginClass<Scroller, engine::Behaviour>("Scroller");
    // Both forwarders share one script name. Supporting another argument count takes a new
    // forwarder and a place in this list.
    r.RegFunction("ReloadData", lua::ExtensionOverloads<&Reload, &ReloadAt>);
    r.RegFunction("RefreshActiveCellViews", lua::Method<&Scroller::RefreshActiveCellViews>);
    r.RegFunction("ClearActive", lua::Method<&Scroller::ClearActive>);
    r.RegFunction("GetCellView", lua::Method<&Scroller::GetCellView>);
    r.RegFunction("GetCellViewAtDataIndex", lua::Method<&Scroller::GetCellViewAtDataIndex>);
    r.RegFunction("JumpToDataIndex", lua::ExtensionOverloads<&Jump, &JumpOffset, &JumpCell, &JumpFull>);
    // These two numbers must agree with the enum values Direction returns and with the range
    // SetDirection accepts, so a change to one means a change to all.
    r.RegConstant("Vertical", 0);
    r.RegConstant("Horizontal", 1);
    r.RegVar("Delegate", lua::Getter<&Scroller::Delegate>, lua::Setter<&Scroller::SetDelegate>);
    // Writes go through SetScrollPosition, so the scroller's own code runs on each of them.
    r.RegVar("ScrollPosition", lua::Getter<&Scroller::ScrollPosition>, lua::Setter<&Scroller::SetScrollPosition>);
    r.RegVar("NormalizedScrollPosition", lua::Getter<&Scroller::NormalizedScrollPosition>, nullptr);
    r.RegVar("ScrollSize", lua::Getter<&Scroller::ScrollSize>, nullptr);
    r.RegVar("NumberOfCells", lua::Getter<&Scroller::NumberOfCells>, nullptr);
    r.RegVar("StartCellViewIndex", lua::Getter<&Scroller::StartCellViewIndex>, nullptr);
    r.RegVar("EndCellViewIndex", lua::Getter<&Scroller::EndCellViewIndex>, nullptr);
    r.RegVar("scrollDirection", lua::Getter<&Direction>, lua::Setter<&SetDirection>);
    // From here to container, getter and setter name the same data member. A script write just
    // assigns the field and calls no Scroller method.
    r.RegVar("spacing", lua::Getter<&Scroller::spacing>, lua::Setter<&Scroller::spacing>);
    r.RegVar("paddingStart", lua::Getter<&Scroller::paddingStart>, lua::Setter<&Scroller::paddingStart>);
    r.RegVar("paddingEnd", lua::Getter<&Scroller::paddingEnd>, lua::Setter<&Scroller::paddingEnd>);
    r.RegVar("loop", lua::Getter<&Scroller::loop>, lua::Setter<&Scroller::loop>);
    r.RegVar("container", lua::Getter<&Scroller::container>, lua::Setter<&Scroller::container>);
    r.EndClass();
}

void ListView_LoopListViewItemWrap::Register(lua::Registrar& r) {
    r.BeginClass<LoopListViewItem, engine::Behaviour>("LoopListViewItem");
    r.RegVar("ItemId", lua::Getter<&LoopListViewItem::ItemId>, nullptr);
    r.RegVar("ItemIndex", lua::Getter<&LoopListViewItem::ItemIndex>, nullptr);
    r.RegVar("ItemPrefabName", lua::Getter<&LoopListViewItem::ItemPrefabName>, nullptr);
    r.RegVar("ParentListView", lua::Getter<&LoopListViewItem::ParentListView>, nullptr);
    r.RegVar("DistanceWithViewPortSnapCenter", lua::Getter<&LoopListViewItem::DistanceWithViewPortSnapCenter>, nullptr);
    // The two user fields are the only item variables a script can write; those above have getters
    // only.
    r.RegVar("userIntData", lua::Getter<&LoopListViewItem::userIntData>, lua::Setter<&LoopListViewItem::userIntData>);
    r.RegVar("userStringData", lua::Getter<&LoopListViewItem::userStringData>,
             lua::Setter<&LoopListViewItem::userStringData>);
    r.EndClass();
}

void ListView_LoopListViewWrap::Register(lua::Registrar& r) {
    r.BeginClass<LoopListView, engine::Behaviour>("LoopListView");
    r.RegFunction("InitListView", lua::ExtensionOverloads<&Init, &InitWith>);
    r.RegFunction("SetSnapTargetItemIndex", lua::ExtensionOverloads<&SnapTo, &SnapToAtMost>);
    r.RegFunction("ClearSnapData", lua::Method<&LoopListView::ClearSnapData>);
    r.RegVar("CurSnapNearestItemIndex", lua::Getter<&LoopListView::CurSnapNearestItemIndex>, nullptr);
    r.RegVar("itemSnapEnable", lua::Getter<&LoopListView::itemSnapEnable>, lua::Setter<&LoopListView::itemSnapEnable>);
    r.RegFunction("SetListItemCount", lua::ExtensionOverloads<&SetCount, &SetCountKeep>);
    r.RegFunction("NewListViewItem", lua::Method<&LoopListView::NewListViewItem>);
    r.RegFunction("RefreshAllShownItem", lua::Method<&LoopListView::RefreshAllShownItem>);
    r.RegFunction("RefreshItemByItemIndex", lua::Method<&LoopListView::RefreshItemByItemIndex>);
    r.RegFunction("GetShownItemByIndex", lua::Method<&LoopListView::GetShownItemByIndex>);
    r.RegFunction("GetShownItemByItemIndex", lua::Method<&LoopListView::GetShownItemByItemIndex>);
    r.RegFunction("MovePanelToItemIndex", lua::ExtensionOverloads<&MoveTo, &MoveToOffset>);
    r.RegVar("ItemTotalCount", lua::Getter<&LoopListView::ItemTotalCount>, nullptr);
    r.RegVar("ShownItemCount", lua::Getter<&LoopListView::ShownItemCount>, nullptr);
    r.RegVar("isInited", lua::Getter<&LoopListView::isInited>, nullptr);
    // As on Scroller, position writes run a method, while the spacing and default size below are
    // assigned directly.
    r.RegVar("ScrollPosition", lua::Getter<&LoopListView::ScrollPosition>, lua::Setter<&LoopListView::SetScrollPosition>);
    r.RegVar("itemSpacing", lua::Getter<&LoopListView::itemSpacing>, lua::Setter<&LoopListView::itemSpacing>);
    r.RegVar("defaultItemSize", lua::Getter<&LoopListView::defaultItemSize>, lua::Setter<&LoopListView::defaultItemSize>);
    r.EndClass();
}
