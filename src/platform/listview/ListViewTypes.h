#pragma once
// The list stand-ins' component types (Scroller, ScrollerCellView, LoopListView,
// LoopListViewItem, ClickEventListener) with the fields content may set, and the list view's
// init parameters as a record.
namespace listview {

// Registers them with the component registry; call before content that uses them is read
// (repeating it is harmless).
void RegisterComponentTypes();

}  // namespace listview
