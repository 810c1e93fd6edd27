/*
 * Gives a grid cell its behaviour from a script table made when the cell wakes. Awake finds the
 * create function through the static g_createFunction, which all cells share, and keeps the
 * returned table; later events go through the handler given to SetHandler. A single walk over the
 * binding lists serves pushing, clearing and pruning. Create and CreateAsync differ in how the
 * template is loaded, and both finish in MakeCell.
 */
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

// The next Awake that needs the function looks it up again, which a new runtime requires.
void LuaGridCell::CleanFunction() { g_createFunction = lua::FunctionRef(); }

std::shared_ptr<LuaGridCell> LuaGridCell::Self() { return std::static_pointer_cast<LuaGridCell>(shared_from_this()); }

// There is no second try: a cell that wakes with no class name, open runtime or create global
// stays without a table, as Init does nothing and no other method here makes one.
void LuaGridCell::Awake() {
    if (!luaClassName || luaClassName->empty()) return;
    lua::State* state = sd::OpenRuntime();
    if (!state) return;
    if (!sd::LookUp(*state, g_createFunction, "CreateGridCellFromHost")) return;
    m_table = sd::CallCreate(g_createFunction, Self());
}

void LuaGridCell::Start() { sd::Send(m_handler, static_cast<int>(Function::Start), Self()); }

void LuaGridCell::RefreshGridCell() {
    sd::Send(m_handler, static_cast<int>(Function::RefreshGridCell), Self(), GridIndex());
}

// The script hears of the destroy while the binding lists are still filled. Without a valid
// handler the lists are left as they are, and only the table is released.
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

// Every binding list of this class, in the order they are pushed.
template <class Owner, class F>
void LuaGridCell::ForEachBindList(Owner& self, F&& f) {
    f(self.m_buttonList);
    f(self.m_textList);
    f(self.m_textMeshList);
    f(self.m_imageList);
    f(self.m_toggleList);
    f(self.m_inputFieldList);
    f(self.m_scrollRectList);
    f(self.m_sliderList);
    f(self.m_scrollbarList);
    // Scene objects are pushed before the five lists below, so they don't have the last word on a
    // shared name as they do in LuaEnhancedScrollerCellView.
    f(self.m_gameObjectList);
    f(self.m_luaGridCellList);
    f(self.m_enhancedScrollerCellList);
    f(self.m_enhancedScrollerList);
    f(self.m_luaViewList);
    f(self.m_gridScrollerList);
}

void LuaGridCell::PushBindings(lua_State* L) const {
    ForEachBindList(*this, [L](const auto& list) { PushVarBinds(L, list); });
}

void LuaGridCell::ClearAllBinding() {
    ForEachBindList(*this, [](auto& list) { list.clear(); });
}

int LuaGridCell::ClearNoneBinding() {
    int removed = 0;
    ForEachBindList(*this, [&removed](auto& list) { removed += PruneVarBinds(list); });
    return removed;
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
    // The path is captured by value, as the factory runs once the template is loaded, when the
    // caller's string may be gone.
    return sd::LoadRoutine<LuaGridCell>(prefabName, std::move(finishCallback),
                                        [prefabName](const std::shared_ptr<engine::GameObject>& tmpl) {
                                            return MakeCell(tmpl, prefabName);
                                        });
}

void LuaGridCell::CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback) {
    sd::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback)));
}

}  // namespace Orv
