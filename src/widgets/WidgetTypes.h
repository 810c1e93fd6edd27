#pragma once
namespace Orv {
// Registers the widget components with the component registry (so that content and copies
// carry them) and the grid's built-in row template "Prefab/GridScrollerCell". Idempotent.
void RegisterWidgetTypes();
// The touch widgets' part of it: camera touch, pinch zoom, swipe layer and 3D carousel.
void RegisterTouchWidgetTypes();
}  // namespace Orv
