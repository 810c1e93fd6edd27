/*
 * Lets widgets call plain script functions through their C++ interfaces. The adapters hold
 * function references and pass each widget call on through Ask, Tell or CallForResult, shifting
 * indices on the way where the script counts from 1. LuaEnhanceScrollerDelegate picks its form at
 * each call: a valid m_function takes everything, otherwise the three separate functions are used.
 * The Create functions only store the references, so a missing function shows up as a default
 * answer when the widget asks, not as an error at creation.
 */
#include "LuaScriptAdapters.h"

#include "app/ScriptDriven.h"
#include "lua/Stack.h"

namespace Orv {

namespace {

// Calls a live function with the arguments and reads its first result as R; `none` when the
// function is missing or its runtime has closed.
template <class R, class... A>
R Ask(const lua::FunctionRef& fn, R none, const A&... args) {
    // Checked at each call, since the runtime may close while a widget still holds the adapter.
    if (!fn.IsValid()) return none;
    lua::FunctionRef call = fn;
    return call.Call<R>(args...);
}

// The counterpart of Ask for calls with no result: a missing function or a closed runtime makes it
// a no-op.
template <class... A>
void Tell(const lua::FunctionRef& fn, const A&... args) {
    if (!fn.IsValid()) return;
    lua::FunctionRef call = fn;
    call.Call<void>(args...);
}

using CellViewPtr = std::shared_ptr<listview::ScrollerCellView>;

}  // namespace

// ---- list data source -------------------------------------------------------------------

std::shared_ptr<LuaEnhanceScrollerDelegate> LuaEnhanceScrollerDelegate::Create(lua::FunctionRef getNumberOfCells,
                                                                               lua::FunctionRef getCellViewSize,
                                                                               lua::FunctionRef getCellView) {
    // The default constructor is private, which std::make_shared can't reach, hence the plain new.
    std::shared_ptr<LuaEnhanceScrollerDelegate> d(new LuaEnhanceScrollerDelegate());
    d->m_getNumberOfCells = std::move(getNumberOfCells);
    d->m_getCellViewSize = std::move(getCellViewSize);
    d->m_getCellView = std::move(getCellView);
    return d;
}

int32_t LuaEnhanceScrollerDelegate::GetNumberOfCells(const std::shared_ptr<listview::Scroller>& scroller) {
    // In the dispatch form the three other references are empty, so once its runtime closes the
    // fall-through still answers 0.
    if (m_function.IsValid()) return Ask<int32_t>(m_function, 0, std::string("GetNumberOfCells"), scroller);
    return Ask<int32_t>(m_getNumberOfCells, 0, scroller);
}

float LuaEnhanceScrollerDelegate::GetCellViewSize(const std::shared_ptr<listview::Scroller>& scroller, int32_t dataIndex) {
    if (m_function.IsValid()) return Ask<float>(m_function, 0.0f, std::string("GetCellViewSize"), scroller, dataIndex);
    // The first row, dataIndex 0, reaches this function as 1 but reaches the dispatch function
    // above as 0.
    return Ask<float>(m_getCellViewSize, 0.0f, scroller, dataIndex + 1);
}

CellViewPtr LuaEnhanceScrollerDelegate::GetCellView(const std::shared_ptr<listview::Scroller>& scroller,
                                                    int32_t dataIndex, int32_t cellIndex) {
    if (m_function.IsValid())
        return scriptdriven::CallForResult<CellViewPtr>(m_function, nullptr, std::string("GetCellView"), scroller, dataIndex, cellIndex);
    return scriptdriven::CallForResult<CellViewPtr>(m_getCellView, nullptr, scroller, dataIndex + 1, cellIndex + 1);
}

// ---- grid data source -------------------------------------------------------------------

std::shared_ptr<LuaGridScrollerDelegate> LuaGridScrollerDelegate::Create(lua::FunctionRef getNumberOfGrids,
                                                                         lua::FunctionRef gridAt) {
    auto d = std::make_shared<LuaGridScrollerDelegate>();
    d->m_getNumberOfGrids = std::move(getNumberOfGrids);
    d->m_gridAt = std::move(gridAt);
    return d;
}

int32_t LuaGridScrollerDelegate::GetNumberOfGrids(const std::shared_ptr<GridScroller>& scroller) {
    return Ask<int32_t>(m_getNumberOfGrids, 0, scroller);
}

void LuaGridScrollerDelegate::GridAt(const std::shared_ptr<GridScroller>& scroller, int32_t gridIndex, int32_t cellIndex) {
    // Only the grid position shifts: gridIndex 5 with cellIndex 1 arrives as 6 and 1.
    Tell(m_gridAt, scroller, gridIndex + 1, cellIndex);
}

// ---- long press -------------------------------------------------------------------------

std::shared_ptr<LuaUILongTouchDelegate> LuaUILongTouchDelegate::Create(lua::FunctionRef OnLongClickEnter,
                                                                       lua::FunctionRef OnLongClickExectute,
                                                                       lua::FunctionRef OnLongClickExit) {
    // All three parameters have one type, so swapped arguments would still compile and send the
    // events to the wrong functions.
    std::shared_ptr<LuaUILongTouchDelegate> d(new LuaUILongTouchDelegate());
    d->m_onLongClickEnter = std::move(OnLongClickEnter);
    d->m_onLongClickExectute = std::move(OnLongClickExectute);
    d->m_onLongClickExit = std::move(OnLongClickExit);
    return d;
}

void LuaUILongTouchDelegate::OnLongClickExectute(const std::shared_ptr<engine::GameObject>& gameObject) {
    Tell(m_onLongClickExectute, gameObject);
}

void LuaUILongTouchDelegate::OnLongClickEnter(const std::shared_ptr<engine::GameObject>& gameObject) {
    Tell(m_onLongClickEnter, gameObject);
}

// cnt is a count, not an index, so a 3 reaches the script as 3.
void LuaUILongTouchDelegate::OnLongClickExit(const std::shared_ptr<engine::GameObject>& gameObject, int32_t cnt) {
    Tell(m_onLongClickExit, gameObject, cnt);
}

}  // namespace Orv
