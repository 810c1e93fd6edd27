// The list components as content sets them (docs/content-formats.md lists the fields).
#include "ListViewTypes.h"
#include "ClickEventListener.h"
#include "LoopListView.h"
#include "Scroller.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldCodec.h"

namespace listview {

// Ties the names used in content to the members they set. The strings are the content's side of
// the bargain: renaming a member is free as long as its string stays, while changing a string cuts
// off content that uses the old one.
void RegisterComponentTypes() {
    using engine::ComponentRegistry;
    // The texts that stand for the enum values of the scrollDirection field; arrangement gets its
    // own below.
    engine::RegisterEnumNames<Scroller::ScrollDirection>(
        {{"Vertical", Scroller::ScrollDirection::Vertical}, {"Horizontal", Scroller::ScrollDirection::Horizontal}});
    engine::RegisterEnumNames<LoopListView::Arrangement>(
        {{"TopToBottom", LoopListView::Arrangement::TopToBottom}, {"LeftToRight", LoopListView::Arrangement::LeftToRight}});
    ComponentRegistry::Register<ScrollerCellView>("ScrollerCellView").Field("cellIdentifier", &ScrollerCellView::cellIdentifier);
    ComponentRegistry::Register<Scroller>("Scroller")
        .Field("scrollDirection", &Scroller::scrollDirection)
        .Field("spacing", &Scroller::spacing)
        .Field("paddingStart", &Scroller::paddingStart)
        .Field("paddingEnd", &Scroller::paddingEnd)
        .Field("loop", &Scroller::loop)
        .Field("container", &Scroller::container);
    // Just the two user data fields are open to content. The item's id, index, prefab name and
    // parent are filled in by LoopListView while it runs.
    ComponentRegistry::Register<LoopListViewItem>("LoopListViewItem")
        .Field("userIntData", &LoopListViewItem::userIntData)
        .Field("userStringData", &LoopListViewItem::userStringData);
    // The item provider and the hooks are left out, since code supplies them: the provider through
    // InitListView, the hooks as members.
    ComponentRegistry::Register<LoopListView>("LoopListView")
        .Field("arrangement", &LoopListView::arrangement)
        .Field("itemSpacing", &LoopListView::itemSpacing)
        .Field("defaultItemSize", &LoopListView::defaultItemSize)
        .Field("itemPrefabs", &LoopListView::itemPrefabs)
        .Field("content", &LoopListView::content)
        .Field("itemSnapEnable", &LoopListView::itemSnapEnable)
        .Field("viewPortSnapPivot", &LoopListView::viewPortSnapPivot)
        .Field("itemSnapPivot", &LoopListView::itemSnapPivot);
    // Registered by name alone; its handler is a function, set with SetClickEventHandler.
    ComponentRegistry::Register<ClickEventListener>("ClickEventListener");
    // A plain record and not a component: InitListView takes one and copies its values.
    engine::RecordType<LoopListViewInitParam>::Define("LoopListViewInitParam")
        .Field("mSnapVecThreshold", &LoopListViewInitParam::mSnapVecThreshold)
        .Field("mSnapMoveDefaultMaxAbsVec", &LoopListViewInitParam::mSnapMoveDefaultMaxAbsVec)
        .Field("mSmoothDumpRate", &LoopListViewInitParam::mSmoothDumpRate)
        .Field("mSnapFinishThreshold", &LoopListViewInitParam::mSnapFinishThreshold);
}

}  // namespace listview
