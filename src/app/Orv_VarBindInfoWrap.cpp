// The binding records as scripts see them (module "Orv"): each with New, its widget field
// read-write, and `name` through VarBindInfo.
#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaGridCell.h"
#include "app/LuaViewBehaviour.h"
#include "app/VarBindInfo.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "listview/Scroller.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/GridScroller.h"

using namespace Orv;

namespace {

// The field is a template argument, not a runtime value, because Getter and Setter take the member
// pointer at compile time; one pointer then serves both directions.
template <class R, auto Field>
void RegisterRecord(lua::Registrar& r, const char* className, const char* fieldName) {
    // Having VarBindInfo as the base is what lets this body leave `name` out.
    r.BeginClass<R, VarBindInfo>(className);
    r.RegFunction("New", lua::New<lua::Ctor<R>>);
    r.RegVar(fieldName, lua::Getter<Field>, lua::Setter<Field>);
    r.EndClass();
}

}  // namespace

void Orv_VarBindInfoWrap::Register(lua::Registrar& r) {
    // Registered without a base, as the root that the records name as theirs.
    r.BeginClass<VarBindInfo>("VarBindInfo");
    r.RegFunction("New", lua::New<lua::Ctor<VarBindInfo>>);
    r.RegVar("name", lua::Getter<&VarBindInfo::name>, lua::Setter<&VarBindInfo::name>);
    r.EndClass();
}

// Stringizing both arguments keeps the script names equal to the C++ names:
// ORV_RECORD_WRAP(ButtonBind, button) defines Orv_ButtonBindWrap::Register, which registers class
// "ButtonBind" with variable "button" bound to &ButtonBind::button. Renaming a C++ field therefore
// renames it for scripts too.
#define ORV_RECORD_WRAP(Record, Field)                                                                      \
    void Orv_##Record##Wrap::Register(lua::Registrar& r) { RegisterRecord<Record, &Record::Field>(r, #Record, #Field); }

ORV_RECORD_WRAP(ButtonBind, button)
ORV_RECORD_WRAP(TextBind, text)
ORV_RECORD_WRAP(ScrollRectBind, scrollRect)
ORV_RECORD_WRAP(GridScrollerBind, gridScroller)
ORV_RECORD_WRAP(ToggleBind, toggle)
ORV_RECORD_WRAP(ImageBind, image)
ORV_RECORD_WRAP(SliderBind, slider)
ORV_RECORD_WRAP(InputFieldBind, inputField)
ORV_RECORD_WRAP(ScrollbarBind, scrollbar)
ORV_RECORD_WRAP(GameObjectBind, gameObject)
ORV_RECORD_WRAP(EnhancedScrollerBind, enhancedScroller)
ORV_RECORD_WRAP(EnhancedScrollerCellViewBind, enhancedScrollerCellView)
ORV_RECORD_WRAP(LuaGridCellBind, luaGridCell)
ORV_RECORD_WRAP(LuaViewBind, luaView)

#undef ORV_RECORD_WRAP
