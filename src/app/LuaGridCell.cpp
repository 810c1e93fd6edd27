#include "LuaGridCell.h"

#include "app/LuaEnhancedScrollerCellView.h"
#include "app/LuaViewBehaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "listview/Scroller.h"
#include "widgets/GridScroller.h"

namespace Orv {

namespace sd = scriptdriven;

lua::FunctionRef LuaGridCell::g_createFunction;

void LuaGridCell::CleanFunction() { g_createFunction = lua::FunctionRef(); }

std::shared_ptr<LuaGridCell> LuaGridCell::Self() { return std::static_pointer_cast<LuaGridCell>(shared_from_this()); }

void LuaGridCell::Awake() {
    if (luaClassName.empty()) return;
    lua::State* state = sd::OpenRuntime();
    if (!state) return;
    if (!sd::LookUp(*state, g_createFunction, "CreateGridCellFromHost")) return;
    m_table = sd::CallCreate(g_createFunction, Self());
}

void LuaGridCell::Start() { sd::Send(m_handler, static_cast<int>(Function::Start), Self()); }

void LuaGridCell::RefreshGridCell() {
    sd::Send(m_handler, static_cast<int>(Function::RefreshGridCell), Self(), GridIndex());
}

void LuaGridCell::OnDestroy() {
    if (m_handler.IsValid()) {
        sd::Send(m_handler, static_cast<int>(Function::Destroy), Self());
        m_handler.Reset();
        ClearAllBinding();
    }
    m_table.Reset();
}

void LuaGridCell::AllVarBind() {
    sd::BindOnHost(m_table, "Orv.LuaGridCell", [this](lua_State* L) { PushBindings(L); });
}

void LuaGridCell::AllVarBind(lua_State* L) {
    sd::BindInto(L, m_table, "Orv.LuaGridCell", [this, L] { PushBindings(L); });
}

void LuaGridCell::PushBindings(lua_State* L) const {
    PushVarBinds(L, m_buttonList);
    PushVarBinds(L, m_textList);
    PushVarBinds(L, m_textMeshList);
    PushVarBinds(L, m_imageList);
    PushVarBinds(L, m_toggleList);
    PushVarBinds(L, m_inputFieldList);
    PushVarBinds(L, m_scrollRectList);
    PushVarBinds(L, m_sliderList);
    PushVarBinds(L, m_scrollbarList);
    PushVarBinds(L, m_gameObjectList);
    PushVarBinds(L, m_luaGridCellList);
    PushVarBinds(L, m_enhancedScrollerCellList);
    PushVarBinds(L, m_enhancedScrollerList);
    PushVarBinds(L, m_luaViewList);
    PushVarBinds(L, m_gridScrollerList);
}

void LuaGridCell::ClearAllBinding() {
    m_buttonList.clear();
    m_textList.clear();
    m_textMeshList.clear();
    m_imageList.clear();
    m_toggleList.clear();
    m_inputFieldList.clear();
    m_scrollRectList.clear();
    m_sliderList.clear();
    m_scrollbarList.clear();
    m_gameObjectList.clear();
    m_luaGridCellList.clear();
    m_enhancedScrollerCellList.clear();
    m_luaViewList.clear();
    m_enhancedScrollerList.clear();
    m_gridScrollerList.clear();
}

int LuaGridCell::ClearNoneBinding() {
    return PruneVarBinds(m_buttonList) + PruneVarBinds(m_textList) + PruneVarBinds(m_textMeshList) +
           PruneVarBinds(m_imageList) + PruneVarBinds(m_toggleList) + PruneVarBinds(m_inputFieldList) +
           PruneVarBinds(m_scrollRectList) + PruneVarBinds(m_sliderList) + PruneVarBinds(m_scrollbarList) +
           PruneVarBinds(m_gameObjectList) + PruneVarBinds(m_luaGridCellList) +
           PruneVarBinds(m_enhancedScrollerCellList) + PruneVarBinds(m_luaViewList) +
           PruneVarBinds(m_enhancedScrollerList) + PruneVarBinds(m_gridScrollerList);
}

namespace {

std::shared_ptr<LuaGridCell> MakeCell(const std::shared_ptr<engine::GameObject>& tmpl, const std::string& prefabName) {
    auto cell = sd::Instantiate<LuaGridCell>(tmpl, false);
    if (!cell) return nullptr;
    cell->gameObject()->SetName(prefabName);
    cell->prefabName = prefabName;
    return cell;
}

}  // namespace

std::shared_ptr<LuaGridCell> LuaGridCell::Create(const std::string& prefabName) {
    auto tmpl = AssetsUtils::Load(prefabName);
    return tmpl ? MakeCell(tmpl, prefabName) : nullptr;
}

std::shared_ptr<engine::IEnumerator> LuaGridCell::CreateAsync(const std::string& prefabName,
                                                              FinishCallback::Ptr finishCallback) {
    return sd::LoadRoutine<LuaGridCell>(prefabName, std::move(finishCallback),
                                        [prefabName](const std::shared_ptr<engine::GameObject>& tmpl) {
                                            return MakeCell(tmpl, prefabName);
                                        });
}

void LuaGridCell::CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback) {
    sd::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback)));
}

}  // namespace Orv
