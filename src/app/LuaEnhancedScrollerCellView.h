#pragma once
// The script-driven cell view of the recycling list scroller: one row of a long list, reused
// for different data entries, whose behaviour is a script table. The create global
// CreateEnhancedScrollerCellViewFromHost is looked up afresh for each view (no cache); a view
// makes its table at most once, when it wakes or at a later enable or Init. The handler receives
// 1 start (once per view), 2 destroy and 3 refresh with the data index and the cell index,
// both 1-based. Main thread only.
#include <optional>
#include <memory>
#include <string>

#include "app/ScriptDriven.h"
#include "app/VarBindInfo.h"
#include "engine/Delegate.h"
#include "listview/Scroller.h"
#include "lua/Ref.h"

namespace Orv {

class LuaEnhancedScrollerCellView : public listview::ScrollerCellView {
public:
    enum class Function { Awake = 0, Start = 1, Destroy = 2, RefreshCellView = 3 };
    using FinishCallback = engine::EventAction<LuaEnhancedScrollerCellView>;
    // The optional callback Gen accepts; it is never called.
    using GenCallback = engine::EventAction<LuaEnhancedScrollerCellView>;

    std::string GetTypeName() const override { return "LuaEnhancedScrollerCellView"; }

    // A plain copy of the template at `prefabName`, named after the path, with its view (added
    // when it has none) given the path, and the path as cellIdentifier when it has none; null
    // when the template is missing. Never pooled.
    static std::shared_ptr<LuaEnhancedScrollerCellView> Create(const std::string& prefabName);
    // As Create, but the view keeps the template's cellIdentifier.
    static std::shared_ptr<engine::IEnumerator> CreateAsync(const std::string& prefabName, FinishCallback::Ptr finishCallback);
    static void CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback);
    // The scroller's view for the template at `prefabName`: a recycled one of its identifier, or
    // a new copy; null for a missing template or one without this component.
    static std::shared_ptr<listview::ScrollerCellView> Gen(const std::shared_ptr<listview::Scroller>& scroller,
                                                          const std::string& prefabName,
                                                          GenCallback::Ptr callback = nullptr);

    // Makes the table once (when it has a class name and a runtime is open).
    void Init();
    // Sends (3, view, dataIndex + 1, cellIndex + 1).
    void RefreshCellView() override;
    int32_t DataIndex() const { return dataIndex + 1; }
    int32_t CellIndex() const { return cellIndex + 1; }

    void SetHandler(lua::FunctionRef handler) { m_handler = std::move(handler); }
    void AllVarBind();
    void AllVarBind(lua_State* L);
    void ClearAllBinding();
    int ClearNoneBinding();

    bool hasInit() const { return m_hasInit; }
    const lua::TableRef& table() const { return m_table; }

    const VarBindList<ButtonBind>& GetButtonList() const { return m_buttonList; }
    const VarBindList<TextBind>& GetTextList() const { return m_textList; }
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

    std::optional<std::string> luaClassName;
    VarBindList<ButtonBind> m_buttonList;
    VarBindList<TextBind> m_textList;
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
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<LuaEnhancedScrollerCellView> Self();
    void PushBindings(lua_State* L) const;
    template <class Owner, class F>
    static void ForEachBindList(Owner& self, F&& f);
    // Sends event 1 unless this view already sent it.
    void StartStep();

    lua::FunctionRef m_handler;
    bool m_hasInit = false;
    bool m_startSent = false;
    lua::TableRef m_table;
};

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaEnhancedScrollerCellView, "Orv.LuaEnhancedScrollerCellView");
