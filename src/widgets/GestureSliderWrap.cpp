// The swipe layer as scripts see it (global table).
#include "engine/ui/ScrollRect.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/GestureSlider.h"

// Publishes the swipe layer's handlers and settings to scripts, with every registration placed
// between BeginClass and EndClass. The handlers are bound as plain methods, so a script can call
// them directly and run the same code as a real pointer event. Each variable has both a getter and
// a setter, which lets scripts assign the two page callbacks, the scroll view and the list of
// receivers. The quoted names are what scripts use, so renaming a C++ member must leave them
// unchanged.
void GestureSliderWrap::Register(lua::Registrar& r) {
    r.BeginClass<GestureSlider, engine::Behaviour>("GestureSlider");
    r.RegFunction("OnPointerDown", lua::Method<&GestureSlider::OnPointerDown>);
    r.RegFunction("OnPointerUp", lua::Method<&GestureSlider::OnPointerUp>);
    r.RegFunction("OnPointerClick", lua::Method<&GestureSlider::OnPointerClick>);
    r.RegFunction("OnInitializePotentialDrag", lua::Method<&GestureSlider::OnInitializePotentialDrag>);
    r.RegFunction("OnBeginDrag", lua::Method<&GestureSlider::OnBeginDrag>);
    r.RegFunction("OnDrag", lua::Method<&GestureSlider::OnDrag>);
    r.RegFunction("OnEndDrag", lua::Method<&GestureSlider::OnEndDrag>);
    r.RegFunction("OnScroll", lua::Method<&GestureSlider::OnScroll>);
    r.RegVar("enableEventPass", lua::Getter<&GestureSlider::enableEventPass>,
             lua::Setter<&GestureSlider::enableEventPass>);
    r.RegVar("scrollRect", lua::Getter<&GestureSlider::scrollRect>, lua::Setter<&GestureSlider::scrollRect>);
    r.RegVar("passToGO", lua::Getter<&GestureSlider::passToGO>, lua::Setter<&GestureSlider::passToGO>);
    r.RegVar("OnPrePage", lua::Getter<&GestureSlider::OnPrePage>, lua::Setter<&GestureSlider::OnPrePage>);
    r.RegVar("OnNextPage", lua::Getter<&GestureSlider::OnNextPage>, lua::Setter<&GestureSlider::OnNextPage>);
    r.EndClass();
}
