#include "LuaViewBehaviour.h"

#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaGridCell.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "listview/Scroller.h"
#include "widgets/GridScroller.h"

namespace Orv {

LuaViewBehaviour::LuaViewBehaviour() { globalFunName = "CreateViewBehaviourFromHost"; }

std::shared_ptr<LuaViewBehaviour> LuaViewBehaviour::Create(const std::string& prefabName, bool withPool) {
    return CreateOf<LuaViewBehaviour>(prefabName, withPool);
}

std::shared_ptr<engine::IEnumerator> LuaViewBehaviour::CreateAsync(const std::string& prefabName,
                                                                   FinishCallback::Ptr finishCallback, bool withPool) {
    return CreateAsyncOf<LuaViewBehaviour>(prefabName, std::move(finishCallback), withPool);
}

void LuaViewBehaviour::CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback,
                                            bool withPool) {
    scriptdriven::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback), withPool));
}

void LuaViewBehaviour::PushBindings(lua_State* L) const {
    LuaBehaviour::PushBindings(L);
    PushVarBinds(L, m_buttonList);
    PushVarBinds(L, m_textList);
    PushVarBinds(L, m_textMeshList);
    PushVarBinds(L, m_superTextMeshList);
    PushVarBinds(L, m_imageList);
    PushVarBinds(L, m_toggleList);
    PushVarBinds(L, m_inputFieldList);
    PushVarBinds(L, m_scrollRectList);
    PushVarBinds(L, m_sliderList);
    PushVarBinds(L, m_scrollbarList);
    PushVarBinds(L, m_luaGridCellList);
    PushVarBinds(L, m_enhancedScrollerCellList);
    PushVarBinds(L, m_enhancedScrollerList);
    PushVarBinds(L, m_luaViewList);
    PushVarBinds(L, m_gridScrollerList);
}

void LuaViewBehaviour::ClearAllBinding() {
    LuaBehaviour::ClearAllBinding();
    m_buttonList.clear();
    m_textList.clear();
    m_textMeshList.clear();
    m_superTextMeshList.clear();
    m_imageList.clear();
    m_toggleList.clear();
    m_inputFieldList.clear();
    m_scrollRectList.clear();
    m_sliderList.clear();
    m_scrollbarList.clear();
    m_luaGridCellList.clear();
    m_enhancedScrollerCellList.clear();
    m_enhancedScrollerList.clear();
    m_luaViewList.clear();
    m_gridScrollerList.clear();
}

int LuaViewBehaviour::ClearNoneBinding() {
    return LuaBehaviour::ClearNoneBinding() + PruneVarBinds(m_buttonList) + PruneVarBinds(m_textList) +
           PruneVarBinds(m_textMeshList) + PruneVarBinds(m_superTextMeshList) + PruneVarBinds(m_imageList) +
           PruneVarBinds(m_toggleList) + PruneVarBinds(m_inputFieldList) + PruneVarBinds(m_scrollRectList) +
           PruneVarBinds(m_sliderList) + PruneVarBinds(m_scrollbarList) + PruneVarBinds(m_luaGridCellList) +
           PruneVarBinds(m_enhancedScrollerCellList) + PruneVarBinds(m_enhancedScrollerList) +
           PruneVarBinds(m_luaViewList) + PruneVarBinds(m_gridScrollerList);
}

}  // namespace Orv
