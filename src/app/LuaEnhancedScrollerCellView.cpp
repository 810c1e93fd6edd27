/*
 * Ties one row of the recycling list to a script table and tells that table about the row through
 * numbered events. Init hands the view to the create global and keeps the table it returns. Events
 * go to m_handler, which arrives through SetHandler, so a script gets none before that call.
 * Pushing, clearing and pruning the bindings share one walk, ForEachBindList. Create and
 * CreateAsync build standalone copies through MakeView, while Gen leaves the choice of view to the
 * scroller.
 */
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

// m_hasInit is set only after the create call, so a view that finds no class name, open runtime or
// create global can try again later. Once the call has returned, the flag holds even if the table
// came back empty.
void LuaEnhancedScrollerCellView::Init() {
    if (m_hasInit || !luaClassName || luaClassName->empty()) return;
    lua::State* state = sd::OpenRuntime();
    if (!state) return;
    lua::FunctionRef create = state->GetFunction("CreateEnhancedScrollerCellViewFromHost");
    if (!create) return;
    m_table = sd::CallCreate(create, Self());
    m_hasInit = true;
}

void LuaEnhancedScrollerCellView::Awake() { Init(); }

// A view whose Awake made the table leaves at once and waits for the engine's Start. One that had
// no open runtime then makes its table now and sends the start itself, since the engine's Start
// may already have run.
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
    // Set before the send, so a handler that comes back into StartStep can't raise a second start.
    // With no handler the flag stays false and a later call may still send it.
    m_startSent = true;
    sd::Send(m_handler, static_cast<int>(Function::Start), Self());
}

void LuaEnhancedScrollerCellView::RefreshCellView() {
    sd::Send(m_handler, static_cast<int>(Function::RefreshCellView), Self(), DataIndex(), CellIndex());
}

void LuaEnhancedScrollerCellView::OnDestroy() {
    if (m_handler.IsValid()) {
        // The binding lists are still filled while the script handles the destroy; the handler and
        // the lists go afterwards.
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

// Every binding list of this class, in the order they are pushed.
template <class Owner, class F>
void LuaEnhancedScrollerCellView::ForEachBindList(Owner& self, F&& f) {
    f(self.m_buttonList);
    f(self.m_textList);
    f(self.m_imageList);
    f(self.m_toggleList);
    f(self.m_inputFieldList);
    f(self.m_scrollRectList);
    f(self.m_sliderList);
    f(self.m_scrollbarList);
    f(self.m_luaGridCellList);
    f(self.m_enhancedScrollerCellList);
    f(self.m_enhancedScrollerList);
    f(self.m_luaViewList);
    f(self.m_gridScrollerList);
    f(self.m_gameObjectList);  // last: a scene object wins over a widget of its name
}

void LuaEnhancedScrollerCellView::PushBindings(lua_State* L) const {
    ForEachBindList(*this, [L](const auto& list) { PushVarBinds(L, list); });
}

void LuaEnhancedScrollerCellView::ClearAllBinding() {
    ForEachBindList(*this, [](auto& list) { list.clear(); });
}

int LuaEnhancedScrollerCellView::ClearNoneBinding() {
    int removed = 0;
    ForEachBindList(*this, [&removed](auto& list) { removed += PruneVarBinds(list); });
    return removed;
}

namespace {

// The name and path are written after Instantiate returns, so code that runs inside it can't see
// them yet.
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
    // Written on the copy, not on the template, so Gen, which passes the template itself to the
    // scroller, isn't affected.
    if (view && view->cellIdentifier.empty()) view->cellIdentifier = prefabName;
    return view;
}

std::shared_ptr<engine::IEnumerator> LuaEnhancedScrollerCellView::CreateAsync(const std::string& prefabName,
                                                                              FinishCallback::Ptr finishCallback) {
    // The factory captures prefabName by value, because the routine can outlive the string this
    // reference points to.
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
    // Only looks the component up; unlike Create, Gen adds none to a template that lacks it.
    auto cellTemplate = tmpl->GetComponent<LuaEnhancedScrollerCellView>();
    if (!cellTemplate) return nullptr;
    return scroller->GetCellView(cellTemplate);
}

}  // namespace Orv
