#pragma once
// A grid cell whose behaviour is a script table: the create global CreateGridCellFromHost gets
// the cell when it wakes and returns its table; the handler receives 1 start, 2 destroy and
// 3 refresh with the cell's grid position, 1-based. The create function is cached in this
// class's own static, apart from LuaBehaviour's. Main thread only.
#include <optional>
#include <memory>
#include <string>

#include "app/ScriptDriven.h"
#include "app/VarBindInfo.h"
#include "engine/Delegate.h"
#include "lua/Ref.h"
#include "widgets/GridCell.h"

namespace Orv {

class LuaGridCell : public GridCell {
public:
    enum class Function { Awake = 0, Start = 1, Destroy = 2, RefreshGridCell = 3 };
    using FinishCallback = engine::EventAction<LuaGridCell>;

    std::string GetTypeName() const override { return "LuaGridCell"; }

    // The create global's function, looked up once per runtime.
    static lua::FunctionRef g_createFunction;
    // Forgets the cached create function (without releasing it).
    static void CleanFunction();

    // A plain copy of the template at `prefabName`, named after the path, with its LuaGridCell
    // (added when it has none) given the path; null when the template is missing. Never pooled.
    static std::shared_ptr<LuaGridCell> Create(const std::string& prefabName);
    static std::shared_ptr<engine::IEnumerator> CreateAsync(const std::string& prefabName, FinishCallback::Ptr finishCallback);
    static void CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback);

    // Sends (3, cell, gridIndex + 1).
    void RefreshGridCell() override;
    // Does nothing: a reused cell keeps its table.
    void Init() override {}
    int32_t GridIndex() const { return gridIndex + 1; }

    void SetHandler(lua::FunctionRef handler) { m_handler = std::move(handler); }
    void AllVarBind();
    void AllVarBind(lua_State* L);
    void ClearAllBinding();
    int ClearNoneBinding();

    const VarBindList<ButtonBind>& GetButtonList() const { return m_buttonList; }
    const VarBindList<TextBind>& GetTextList() const { return m_textList; }
    const VarBindList<TextMeshBind>& GetTextMeshList() const { return m_textMeshList; }
    const VarBindList<ImageBind>& GetImageList() const { return m_imageList; }
    const VarBindList<ToggleBind>& GetToggleList() const { return m_toggleList; }
    const VarBindList<InputFieldBind>& GetInputFieldList() const { return m_inputFieldList; }
    const VarBindList<ScrollRectBind>& GetScrollRectList() const { return m_scrollRectList; }
    const VarBindList<SliderBind>& GetSliderList() const { return m_sliderList; }
    const VarBindList<ScrollbarBind>& GetScrollBarList() const { return m_scrollbarList; }
    const VarBindList<GameObjectBind>& GetGameObjectList() const { return m_gameObjectList; }
    const VarBindList<LuaGridCellBind>& GetLuaGridCellList() const { return m_luaGridCellList; }
    const VarBindList<EnhancedScrollerCellViewBind>& GetEnhancedScrollerCellView() const { return m_enhancedScrollerCellList; }
    const VarBindList<GridScrollerBind>& GetGridScroller() const { return m_gridScrollerList; }
    const VarBindList<EnhancedScrollerBind>& GetEnhancedScroller() const { return m_enhancedScrollerList; }
    const VarBindList<LuaViewBind>& GetLuaViewList() const { return m_luaViewList; }
    const lua::TableRef& table() const { return m_table; }
    const lua::FunctionRef& handler() const { return m_handler; }

    std::optional<std::string> luaClassName;
    VarBindList<ButtonBind> m_buttonList;
    VarBindList<TextBind> m_textList;
    VarBindList<TextMeshBind> m_textMeshList;
    VarBindList<ImageBind> m_imageList;
    VarBindList<ToggleBind> m_toggleList;
    VarBindList<InputFieldBind> m_inputFieldList;
    VarBindList<ScrollRectBind> m_scrollRectList;
    VarBindList<SliderBind> m_sliderList;
    VarBindList<ScrollbarBind> m_scrollbarList;
    VarBindList<GameObjectBind> m_gameObjectList;
    VarBindList<LuaGridCellBind> m_luaGridCellList;
    VarBindList<EnhancedScrollerCellViewBind> m_enhancedScrollerCellList;
    VarBindList<LuaViewBind> m_luaViewList;
    VarBindList<EnhancedScrollerBind> m_enhancedScrollerList;
    VarBindList<GridScrollerBind> m_gridScrollerList;
    std::optional<std::string> prefabName;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<LuaGridCell> Self();
    void PushBindings(lua_State* L) const;
    template <class Owner, class F>
    static void ForEachBindList(Owner& self, F&& f);

    lua::FunctionRef m_handler;
    lua::TableRef m_table;
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaGridCell, "Orv.LuaGridCell");
