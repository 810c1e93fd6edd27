#pragma once
// Binding records of the script-driven components: each pairs a name with one widget of the
// component's object tree. Content fills them in templates and scenes; AllVarBind stores every
// pair whose widget is alive as a field of the component's script table.
//
// Helpers over a list of records: PushVarBinds assigns the live pairs into the value just below
// the two pushes of each pair, PruneVarBinds removes the records whose widget is gone or whose
// name is empty. Main thread only.
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "lua/Lua.h"
#include "lua/Stack.h"

namespace engine::ui {
class Button;
class Text;
class DistanceFieldText;
class RichMeshText;
class ScrollRect;
class Toggle;
class Image;
class RawImage;
class Slider;
class InputField;
class Scrollbar;
}  // namespace engine::ui

namespace listview {
class Scroller;
class ScrollerCellView;
}  // namespace listview

namespace Orv {

class LuaGridCell;
class GridScroller;
class LuaViewBehaviour;

class VarBindInfo {
public:
    virtual ~VarBindInfo() = default;
    // The field name the widget gets in the script table.
    std::optional<std::string> name = "name";
};

// One record kind: the widget field is named as content and scripts know it.
#define ORV_VAR_BIND(Record, Field, Widget)                                   \
    class Record : public VarBindInfo {                                       \
    public:                                                                   \
        using WidgetType = Widget;                                            \
        std::shared_ptr<Widget> Field;                                        \
        const std::shared_ptr<Widget>& widget() const { return Field; }       \
    }

ORV_VAR_BIND(ButtonBind, button, engine::ui::Button);
ORV_VAR_BIND(TextBind, text, engine::ui::Text);
ORV_VAR_BIND(TextMeshBind, textMesh, engine::ui::DistanceFieldText);
ORV_VAR_BIND(SuperTextMeshBind, superTextMesh, engine::ui::RichMeshText);
ORV_VAR_BIND(ScrollRectBind, scrollRect, engine::ui::ScrollRect);
ORV_VAR_BIND(ToggleBind, toggle, engine::ui::Toggle);
ORV_VAR_BIND(ImageBind, image, engine::ui::Image);
ORV_VAR_BIND(SliderBind, slider, engine::ui::Slider);
ORV_VAR_BIND(InputFieldBind, inputField, engine::ui::InputField);
ORV_VAR_BIND(ScrollbarBind, scrollbar, engine::ui::Scrollbar);
ORV_VAR_BIND(GameObjectBind, gameObject, engine::GameObject);
ORV_VAR_BIND(LuaGridCellBind, luaGridCell, LuaGridCell);
ORV_VAR_BIND(EnhancedScrollerBind, enhancedScroller, listview::Scroller);
ORV_VAR_BIND(GridScrollerBind, gridScroller, GridScroller);
ORV_VAR_BIND(LuaViewBind, luaView, LuaViewBehaviour);
ORV_VAR_BIND(EnhancedScrollerCellViewBind, enhancedScrollerCellView, listview::ScrollerCellView);
ORV_VAR_BIND(RawImageBind, rawImage, engine::ui::RawImage);

#undef ORV_VAR_BIND

template <class R>
using VarBindList = std::vector<std::shared_ptr<R>>;

// Registers the records as field values content may set (once; later calls do nothing).
void RegisterVarBindRecords();

// For each record in list order whose widget is alive and whose name is not null (a table key
// cannot be nil): pushes its name and its widget, and
// assigns them (honouring metamethods) into the value at -3, popping both. Uses only the
// widget's class, so the widget types must be complete where this is instantiated.
template <class R>
void PushVarBinds(lua_State* L, const VarBindList<R>& list) {
    for (const auto& record : list) {
        if (!record || !record->name || !engine::IsAlive(record->widget())) continue;
        lua::Push(L, *record->name);
        lua::Push(L, record->widget());
        lua_settable(L, -3);
    }
}

// Removes, from the last record to the first, every record whose widget is missing (null or
// destroyed) or whose name is null or empty; returns how many went.
template <class R>
int PruneVarBinds(VarBindList<R>& list) {
    int removed = 0;
    for (size_t i = list.size(); i-- > 0;) {
        const auto& record = list[i];
        if (!record || !engine::IsAlive(record->widget()) || !record->name || record->name->empty()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    }
    return removed;
}

}  // namespace Orv
