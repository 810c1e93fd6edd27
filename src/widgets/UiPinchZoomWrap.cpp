// The pinch zoom as scripts see it (global table).
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/UiPinchZoom.h"

// Scripts get the limits, the drag switch and Reset; the measured touchLength is not bound.
void UiPinchZoomWrap::Register(lua::Registrar& r) {
    r.BeginClass<UiPinchZoom, engine::Behaviour>("UiPinchZoom");
    r.RegFunction("Reset", lua::Method<&UiPinchZoom::Reset>);
    // Update reads the limits during a pinch, so a new value doesn't rescale the element until
    // then.
    r.RegVar("MaxScale", lua::Getter<&UiPinchZoom::MaxScale>, lua::Setter<&UiPinchZoom::MaxScale>);
    r.RegVar("MinScale", lua::Getter<&UiPinchZoom::MinScale>, lua::Setter<&UiPinchZoom::MinScale>);
    r.RegVar("drag", lua::Getter<&UiPinchZoom::drag>, lua::Setter<&UiPinchZoom::drag>);
    r.EndClass();
}
