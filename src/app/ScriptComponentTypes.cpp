// The script-driven components and their binding records as content sets them
// (docs/content-formats.md lists the fields).
#include "ScriptComponentTypes.h"

#include <typeindex>

#include "app/LuaBehaviour.h"
#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaGridCell.h"
#include "app/LuaViewBehaviour.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "listview/ListViewTypes.h"
#include "widgets/GridScroller.h"

namespace Orv {

namespace {

// Defines a record with two fields: the name from VarBindInfo and one widget reference, stored
// under fieldName. R supplies the widget type through R::WidgetType, so the member must be a
// shared_ptr to exactly that type. ButtonBind, for example, gets the fields "name" and "button".
template <class R>
void DefineRecord(const char* recordName, const char* fieldName, std::shared_ptr<typename R::WidgetType> R::*field) {
    engine::RecordType<R>::Define(recordName).Field("name", &VarBindInfo::name).Field(fieldName, field);
}

// The binding lists every kind shares the names of.
template <class T, class B>
void CommonLists(B& b) {
    // The builder comes in by reference, so these fields are added to the caller's own entry. T
    // must have a member for each list named here, or the instantiation does not compile. The text
    // mesh lists are left to the callers, which add them where they apply.
    b.Field("m_buttonList", &T::m_buttonList)
        .Field("m_textList", &T::m_textList)
        .Field("m_imageList", &T::m_imageList)
        .Field("m_toggleList", &T::m_toggleList)
        .Field("m_inputFieldList", &T::m_inputFieldList)
        .Field("m_scrollRectList", &T::m_scrollRectList)
        .Field("m_sliderList", &T::m_sliderList)
        .Field("m_scrollbarList", &T::m_scrollbarList)
        .Field("m_luaGridCellList", &T::m_luaGridCellList)
        .Field("m_enhancedScrollerCellList", &T::m_enhancedScrollerCellList)
        .Field("m_enhancedScrollerList", &T::m_enhancedScrollerList)
        .Field("m_luaViewList", &T::m_luaViewList)
        .Field("m_gridScrollerList", &T::m_gridScrollerList);
}

// Links Base only if it already has a registry entry, so the result depends on registration order:
// a Base registered after this call is not picked up. Without it the component is still
// registered, with just the fields its caller adds.
template <class Base, class B>
void InheritIfRegistered(B& b) {
    if (engine::ComponentRegistry::Find(std::type_index(typeid(Base)))) b.template Inherit<Base>();
}

}  // namespace

void RegisterVarBindRecords() {
    // The initializer of the local static runs on the first call and is skipped on later ones. If
    // a definition throws, the static counts as uninitialized, and the next call starts again from
    // the first record.
    static const bool done = [] {
        DefineRecord<ButtonBind>("ButtonBind", "button", &ButtonBind::button);
        DefineRecord<TextBind>("TextBind", "text", &TextBind::text);
        DefineRecord<TextMeshBind>("TextMeshBind", "textMesh", &TextMeshBind::textMesh);
        DefineRecord<SuperTextMeshBind>("SuperTextMeshBind", "superTextMesh", &SuperTextMeshBind::superTextMesh);
        DefineRecord<ScrollRectBind>("ScrollRectBind", "scrollRect", &ScrollRectBind::scrollRect);
        DefineRecord<ToggleBind>("ToggleBind", "toggle", &ToggleBind::toggle);
        DefineRecord<ImageBind>("ImageBind", "image", &ImageBind::image);
        DefineRecord<SliderBind>("SliderBind", "slider", &SliderBind::slider);
        DefineRecord<InputFieldBind>("InputFieldBind", "inputField", &InputFieldBind::inputField);
        DefineRecord<ScrollbarBind>("ScrollbarBind", "scrollbar", &ScrollbarBind::scrollbar);
        DefineRecord<GameObjectBind>("GameObjectBind", "gameObject", &GameObjectBind::gameObject);
        DefineRecord<LuaGridCellBind>("LuaGridCellBind", "luaGridCell", &LuaGridCellBind::luaGridCell);
        DefineRecord<EnhancedScrollerBind>("EnhancedScrollerBind", "enhancedScroller", &EnhancedScrollerBind::enhancedScroller);
        DefineRecord<GridScrollerBind>("GridScrollerBind", "gridScroller", &GridScrollerBind::gridScroller);
        DefineRecord<LuaViewBind>("LuaViewBind", "luaView", &LuaViewBind::luaView);
        DefineRecord<EnhancedScrollerCellViewBind>("EnhancedScrollerCellViewBind", "enhancedScrollerCellView",
                                                   &EnhancedScrollerCellViewBind::enhancedScrollerCellView);
        DefineRecord<RawImageBind>("RawImageBind", "rawImage", &RawImageBind::rawImage);
        return true;
    }();
    (void)done;
}

void RegisterScriptComponentTypes() {
    using engine::ComponentRegistry;
    // Same once-only pattern as RegisterVarBindRecords. The order inside matters, because a base
    // entry has to be there before a derived component inherits from it.
    static const bool done = [] {
        RegisterVarBindRecords();
        // The cell view at the end inherits from ScrollerCellView, so the list view types are
        // registered here if that entry is absent. RegisterRuntimeHooks has already registered
        // them by this point; the check serves callers that come here directly.
        if (!ComponentRegistry::Find(std::type_index(typeid(listview::ScrollerCellView))))
            listview::RegisterComponentTypes();

        ComponentRegistry::Register<LuaBehaviour>("LuaBehaviour")
            .Field("luaClassName", &LuaBehaviour::luaClassName)
            .Field("prefabName", &LuaBehaviour::prefabName)
            .Field("m_gameObjectList", &LuaBehaviour::m_gameObjectList);

        // The class name, prefab name and game object list come from the LuaBehaviour entry just
        // made, so only the widget lists are added.
        auto view = ComponentRegistry::Register<LuaViewBehaviour>("LuaViewBehaviour").Inherit<LuaBehaviour>();
        CommonLists<LuaViewBehaviour>(view);
        view.Field("m_textMeshList", &LuaViewBehaviour::m_textMeshList)
            .Field("m_superTextMeshList", &LuaViewBehaviour::m_superTextMeshList);

        auto cell = ComponentRegistry::Register<LuaGridCell>("LuaGridCell");
        // Nothing in this function registers GridCell, so the link is made only when its entry
        // exists already.
        InheritIfRegistered<GridCell>(cell);
        // This entry does not inherit from LuaBehaviour, so it has to name the class, prefab and
        // game object fields itself.
        cell.Field("luaClassName", &LuaGridCell::luaClassName)
            .Field("prefabName", &LuaGridCell::prefabName)
            .Field("m_gameObjectList", &LuaGridCell::m_gameObjectList)
            .Field("m_textMeshList", &LuaGridCell::m_textMeshList);
        CommonLists<LuaGridCell>(cell);

        // Inherits without a test, unlike the grid cell, because the check above has dealt with
        // the base.
        auto cellView = ComponentRegistry::Register<LuaEnhancedScrollerCellView>("LuaEnhancedScrollerCellView")
                            .Inherit<listview::ScrollerCellView>()
                            .Field("luaClassName", &LuaEnhancedScrollerCellView::luaClassName)
                            .Field("prefabName", &LuaEnhancedScrollerCellView::prefabName)
                            .Field("m_gameObjectList", &LuaEnhancedScrollerCellView::m_gameObjectList);
        CommonLists<LuaEnhancedScrollerCellView>(cellView);
        return true;
    }();
    (void)done;
}

}  // namespace Orv
