#include "LuaEnhancedScrollerCellView.h"

#include "app/LuaGridCell.h"
#include "app/LuaViewBehaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "widgets/GridScroller.h"

namespace Orv {

namespace sd = scriptdriven;

std::shared_ptr<LuaEnhancedScrollerCellView> LuaEnhancedScrollerCellView::Self() {
    return std::static_pointer_cast<LuaEnhancedScrollerCellView>(shared_from_this());
}

void LuaEnhancedScrollerCellView::Init() {
    if (m_hasInit || luaClassName.empty()) return;
    lua::State* state = sd::OpenRuntime();
    if (!state) return;
    lua::FunctionRef create = state->GetFunction("CreateEnhancedScrollerCellViewFromHost");
    if (!create) return;
    m_table = sd::CallCreate(create, Self());
    m_hasInit = true;
}

void LuaEnhancedScrollerCellView::Awake() { Init(); }

void LuaEnhancedScrollerCellView::OnEnable() {
    if (m_hasInit) return;
    Init();
    StartStep();
}

void LuaEnhancedScrollerCellView::Start() { StartStep(); }

void LuaEnhancedScrollerCellView::StartStep() {
    // An enable that makes the table sends the start at once; the engine's start that follows
    // must not send it a second time.
    if (m_startSent || !m_handler.IsValid()) return;
    m_startSent = true;
    sd::Send(m_handler, static_cast<int>(Function::Start), Self());
}

void LuaEnhancedScrollerCellView::RefreshCellView() {
    sd::Send(m_handler, static_cast<int>(Function::RefreshCellView), Self(), DataIndex(), CellIndex());
}

void LuaEnhancedScrollerCellView::OnDestroy() {
    if (m_handler.IsValid()) {
        sd::Send(m_handler, static_cast<int>(Function::Destroy), Self());
        m_handler.Reset();
        ClearAllBinding();
    }
    m_table.Reset();
}

void LuaEnhancedScrollerCellView::AllVarBind() {
    sd::BindOnHost(m_table, "Orv.LuaEnhancedScrollerCellView", [this](lua_State* L) { PushBindings(L); });
}

void LuaEnhancedScrollerCellView::AllVarBind(lua_State* L) {
    sd::BindInto(L, m_table, "Orv.LuaEnhancedScrollerCellView", [this, L] { PushBindings(L); });
}

void LuaEnhancedScrollerCellView::PushBindings(lua_State* L) const {
    PushVarBinds(L, m_buttonList);
    PushVarBinds(L, m_textList);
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
    PushVarBinds(L, m_gameObjectList);  // last: a scene object wins over a widget of its name
}

void LuaEnhancedScrollerCellView::ClearAllBinding() {
    m_buttonList.clear();
    m_textList.clear();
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

int LuaEnhancedScrollerCellView::ClearNoneBinding() {
    return PruneVarBinds(m_buttonList) + PruneVarBinds(m_textList) + PruneVarBinds(m_imageList) +
           PruneVarBinds(m_toggleList) + PruneVarBinds(m_inputFieldList) + PruneVarBinds(m_scrollRectList) +
           PruneVarBinds(m_sliderList) + PruneVarBinds(m_scrollbarList) + PruneVarBinds(m_gameObjectList) +
           PruneVarBinds(m_luaGridCellList) + PruneVarBinds(m_enhancedScrollerCellList) +
           PruneVarBinds(m_luaViewList) + PruneVarBinds(m_enhancedScrollerList) + PruneVarBinds(m_gridScrollerList);
}

namespace {

std::shared_ptr<LuaEnhancedScrollerCellView> MakeView(const std::shared_ptr<engine::GameObject>& tmpl,
                                                      const std::string& prefabName) {
    auto view = sd::Instantiate<LuaEnhancedScrollerCellView>(tmpl, false);
    if (!view) return nullptr;
    view->gameObject()->SetName(prefabName);
    view->prefabName = prefabName;
    return view;
}

}  // namespace

std::shared_ptr<LuaEnhancedScrollerCellView> LuaEnhancedScrollerCellView::Create(const std::string& prefabName) {
    auto tmpl = AssetsUtils::Load(prefabName);
    if (!tmpl) return nullptr;
    auto view = MakeView(tmpl, prefabName);
    if (view && view->cellIdentifier.empty()) view->cellIdentifier = prefabName;
    return view;
}

std::shared_ptr<engine::IEnumerator> LuaEnhancedScrollerCellView::CreateAsync(const std::string& prefabName,
                                                                              FinishCallback::Ptr finishCallback) {
    return sd::LoadRoutine<LuaEnhancedScrollerCellView>(prefabName, std::move(finishCallback),
                                                        [prefabName](const std::shared_ptr<engine::GameObject>& tmpl) {
                                                            return MakeView(tmpl, prefabName);
                                                        });
}

void LuaEnhancedScrollerCellView::CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback) {
    sd::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback)));
}

std::shared_ptr<listview::ScrollerCellView> LuaEnhancedScrollerCellView::Gen(
    const std::shared_ptr<listview::Scroller>& scroller, const std::string& prefabName, GenCallback::Ptr) {
    if (!engine::IsAlive(scroller)) return nullptr;
    auto tmpl = AssetsUtils::Load(prefabName);
    if (!tmpl) return nullptr;
    auto cellTemplate = tmpl->GetComponent<LuaEnhancedScrollerCellView>();
    if (!cellTemplate) return nullptr;
    return scroller->GetCellView(cellTemplate);
}

}  // namespace Orv
