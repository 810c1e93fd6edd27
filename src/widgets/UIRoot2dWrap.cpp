#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/UIRoot2d.h"

using Orv::UIRoot2d;

void UIRoot2dWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIRoot2d, engine::Behaviour>("UIRoot2d");
    r.RegVar("rootLayer", lua::Getter<&UIRoot2d::rootLayer>, nullptr);
    r.RegVar("lowPriorityLayer", lua::Getter<&UIRoot2d::lowPriorityLayer>, nullptr);
    r.RegVar("midPriorityLayer", lua::Getter<&UIRoot2d::midPriorityLayer>, nullptr);
    r.RegVar("highPriorityLayer", lua::Getter<&UIRoot2d::highPriorityLayer>, nullptr);
    r.RegVar("highestPriorityLayer", lua::Getter<&UIRoot2d::highestPriorityLayer>, nullptr);
    r.EndClass();
}
