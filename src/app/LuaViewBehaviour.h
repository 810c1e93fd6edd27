/*
 * Declares a view component that keeps its named bindings in one public list per kind of target.
 * Data fills the lists, PushBindings reads them for the script, and the two clear methods empty or
 * prune them. The getters expose the same lists read-only. The static create calls come in a
 * direct form, a form that returns a routine, and a form that starts the routine itself.
 */
#pragma once
// The script-driven view: a LuaBehaviour whose AllVarBind also hands the script every named
// button, text, image, input widget, scroller and nested script component of the view. Its
// create global is CreateViewBehaviourFromHost, through the create-function cache it shares
// with LuaBehaviour.
#include <memory>
#include <string>

#include "app/LuaBehaviour.h"
#include "engine/Delegate.h"

namespace Orv {

class LuaViewBehaviour : public LuaBehaviour {
public:
    using FinishCallback = engine::EventAction<LuaViewBehaviour>;

    LuaViewBehaviour();
    std::string GetTypeName() const override { return "LuaViewBehaviour"; }

    static std::shared_ptr<LuaViewBehaviour> Create(const std::string& prefabName, bool withPool = false);
    // Hands the routine back to the caller, while CreateAsyncBehaviour passes it on to be started
    // and returns nothing.
    static std::shared_ptr<engine::IEnumerator> CreateAsync(const std::string& prefabName,
                                                            FinishCallback::Ptr finishCallback, bool withPool = false);
    static void CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback,
                                     bool withPool = false);

    // Empties the base bindings and every list below; the list objects themselves stay and can be
    // filled again.
    void ClearAllBinding() override;
    // Returns the base class's count plus what was pruned from each list of this class.
    int ClearNoneBinding() override;

    // The getters return references to the live lists, not copies, so a later clear or prune shows
    // through a reference that was kept. Copy a list before calling code that may clear it.
    const VarBindList<ButtonBind>& GetButtonList() const { return m_buttonList; }
    const VarBindList<TextBind>& GetTextList() const { return m_textList; }
    const VarBindList<TextMeshBind>& GetTextMeshList() const { return m_textMeshList; }
    const VarBindList<SuperTextMeshBind>& GetSuperTextMeshList() const { return m_superTextMeshList; }
    const VarBindList<ImageBind>& GetImageList() const { return m_imageList; }
    const VarBindList<ToggleBind>& GetToggleList() const { return m_toggleList; }
    const VarBindList<InputFieldBind>& GetInputFieldList() const { return m_inputFieldList; }
    const VarBindList<ScrollRectBind>& GetScrollRectList() const { return m_scrollRectList; }
    const VarBindList<SliderBind>& GetSliderList() const { return m_sliderList; }
    const VarBindList<ScrollbarBind>& GetScrollBarList() const { return m_scrollbarList; }
    const VarBindList<LuaViewBind>& GetLuaViewList() const { return m_luaViewList; }
    const VarBindList<LuaGridCellBind>& GetLuaGridCellList() const { return m_luaGridCellList; }
    // Returns the whole list, as do GetGridScroller and GetEnhancedScroller, in spite of the
    // singular names.
    const VarBindList<EnhancedScrollerCellViewBind>& GetEnhancedScrollerCellView() const { return m_enhancedScrollerCellList; }
    const VarBindList<GridScrollerBind>& GetGridScroller() const { return m_gridScrollerList; }
    const VarBindList<EnhancedScrollerBind>& GetEnhancedScroller() const { return m_enhancedScrollerList; }

    // Filled in template and scene data.
    VarBindList<ButtonBind> m_buttonList;
    VarBindList<TextBind> m_textList;
    VarBindList<TextMeshBind> m_textMeshList;
    VarBindList<SuperTextMeshBind> m_superTextMeshList;
    VarBindList<ImageBind> m_imageList;
    VarBindList<ToggleBind> m_toggleList;
    VarBindList<InputFieldBind> m_inputFieldList;
    VarBindList<ScrollRectBind> m_scrollRectList;
    VarBindList<SliderBind> m_sliderList;
    VarBindList<ScrollbarBind> m_scrollbarList;
    VarBindList<LuaGridCellBind> m_luaGridCellList;
    VarBindList<EnhancedScrollerCellViewBind> m_enhancedScrollerCellList;
    VarBindList<EnhancedScrollerBind> m_enhancedScrollerList;
    VarBindList<LuaViewBind> m_luaViewList;
    VarBindList<GridScrollerBind> m_gridScrollerList;

protected:
    void PushBindings(lua_State* L) const override;
    // The body is in the .cpp, so only code there can instantiate it; a call from another source
    // file would compile but fail to link.
    template <class Owner, class F>
    static void ForEachBindList(Owner& self, F&& f);
    // The same text is given to ORV_SCRIPT_NAME below; change the two together.
    const char* ScriptClassName() const override { return "Orv.LuaViewBehaviour"; }
};

}  // namespace Orv

// Stands outside the namespace, so the type is written with its full qualification.
ORV_SCRIPT_NAME(Orv::LuaViewBehaviour, "Orv.LuaViewBehaviour");
