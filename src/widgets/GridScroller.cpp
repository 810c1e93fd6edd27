/*
 * Lays a grid out as a list of rows, with the grid acting as the list's own delegate. The list
 * asks for the row count, the row size and then each row view. GetCellView fills a row by pointing
 * m_curScrollerCell, m_curChildIndex and m_curGridIndex at one slot after another and calling the
 * grid delegate's GridAt. The GetGridByPrefab calls take no slot argument but read those three
 * fields, so they belong inside GridAt. FillSlot then reuses or creates the slot's object.
 */
#include "GridScroller.h"

#include <stdexcept>

#include "app/LuaGridCell.h"
#include "assets/AssetsUtils.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/ui/ScrollRect.h"
#include "widgets/WidgetTypes.h"

namespace Orv {

using engine::IsAlive;

namespace {

// This name is the only link between a column and its object: FillSlot assigns it and SlotObject
// searches for it.
std::string SlotName(int32_t column) { return "grid_" + std::to_string(column); }

}  // namespace

// Shared by all grids; GetCellView loads it on first use and again if it is no longer alive.
std::shared_ptr<GridScrollerCell> GridScroller::gridScrollerCellPrefab;

// ---- row view ----

std::shared_ptr<engine::GameObject> GridScrollerCell::SlotObject(int32_t column) const {
    auto t = transform();
    if (!t) return nullptr;
    auto child = t->Find(SlotName(column));
    return child ? child->gameObject() : nullptr;
}

void GridScrollerCell::RefreshCellView() {
    for (int32_t i = 0; i < numOfColumns; ++i) {
        // Skips the empty tail of the last row: with 4 columns and 10 grids, row 2 refreshes slots
        // 0 and 1 (grids 8 and 9) and passes over 2 and 3.
        if (i + numOfColumns * cellIndex >= gridCount) continue;
        auto go = SlotObject(i);
        if (!go) continue;  // an asynchronous fill still pending
        go->transform()->SetLocalScale({1, 1, 1});
        if (auto cell = go->GetComponent<GridCell>()) cell->RefreshGridCell();
    }
}

// ---- grid ----

GridScroller::GridScroller() { SetDelegateToSelf(); }

// Needs a shared_ptr to own the grid already, so it cannot be called from the constructor.
std::shared_ptr<GridScroller> GridScroller::SelfGrid() {
    return std::static_pointer_cast<GridScroller>(shared_from_this());
}

void GridScroller::StopScrollImdy() {
    if (auto sr = scrollRect()) sr->SetEnabled(false);
}

void GridScroller::RunScrollImdy() {
    if (auto sr = scrollRect()) sr->SetEnabled(true);
}

int32_t GridScroller::GetNumberOfCells(const std::shared_ptr<listview::Scroller>&) {
    if (!m_gridScrollerDelegate) return 0;
    const int32_t n = m_gridScrollerDelegate->GetNumberOfGrids(SelfGrid());
    // Stored here because GetCellView later uses it to tell filled slots from empty ones; a
    // negative count is taken as 0.
    m_gridCount = n < 0 ? 0 : n;
    // A column count below one (set by content) shows no rows rather than dividing by zero.
    if (m_numOfColumns < 1) return 0;
    // Rounds up so that a partly filled last row counts: 10 grids in 4 columns give 2 + 1 = 3
    // rows, 8 give 2.
    return m_gridCount / m_numOfColumns + (m_gridCount % m_numOfColumns != 0 ? 1 : 0);
}

float GridScroller::GetCellViewSize(const std::shared_ptr<listview::Scroller>&, int32_t) { return m_sizeOfGrid; }

std::shared_ptr<listview::ScrollerCellView> GridScroller::GetCellView(const std::shared_ptr<listview::Scroller>&,
                                                                       int32_t, int32_t cellIndex) {
    // The column width is worked out only while m_selfRect is unset, so once it is found, later
    // calls keep the same width. The size is taken across the scroll direction.
    if (!m_selfRect) {
        m_selfRect = std::dynamic_pointer_cast<engine::RectTransform>(transform());
        const float across = !m_selfRect ? 0.0f
                             : scrollDirection == ScrollDirection::Vertical ? m_selfRect->sizeDelta.x
                                                                             : m_selfRect->sizeDelta.y;
        m_widthPerGrid = m_numOfColumns > 0 ? across / static_cast<float>(m_numOfColumns) : 0.0f;
    }
    if (!IsAlive(gridScrollerCellPrefab)) {
        RegisterWidgetTypes();
        auto tmpl = engine::Resources::Load<engine::GameObject>(kGridRowTemplatePath);
        gridScrollerCellPrefab = tmpl ? tmpl->GetComponent<GridScrollerCell>() : nullptr;
        if (!gridScrollerCellPrefab) throw std::runtime_error(std::string("no row template at ") + kGridRowTemplatePath);
    }
    auto row = std::dynamic_pointer_cast<GridScrollerCell>(listview::Scroller::GetCellView(gridScrollerCellPrefab));
    if (!row) return nullptr;
    m_curScrollerCell = row;
    // The base may hand back a row used before, so its counts and index are rewritten on each
    // call, ahead of any slot being filled.
    row->numOfColumns = m_numOfColumns;
    row->gridCount = m_gridCount;
    row->cellIndex = cellIndex;
    const auto self = SelfGrid();
    for (int32_t i = 0; i < m_numOfColumns; ++i) {
        // Both indices must be set before GridAt, since the fill calls made from it read them. In
        // row 2 of a 4-column grid, slot 1 is grid 1 + 2 * 4 = 9.
        m_curChildIndex = i;
        m_curGridIndex = i + cellIndex * m_numOfColumns;
        if (m_curGridIndex < m_gridCount) {
            if (m_gridScrollerDelegate) m_gridScrollerDelegate->GridAt(self, m_curGridIndex, cellIndex);
        } else if (auto go = row->SlotObject(i)) {
            // A reused row may still hold an object from when this slot had a grid; it is hidden,
            // not destroyed, and FillSlot shows it again.
            go->SetActive(false);
        }
    }
    row->transform()->SetLocalPosition({0, 0, 0});
    return row;
}

std::shared_ptr<GridCell> GridScroller::FillSlot(const std::shared_ptr<GridScrollerCell>& row, int32_t column,
                                                 int32_t gridIndex, const std::shared_ptr<engine::GameObject>& tmpl) {
    // An object already in the slot wins over the template, which is then ignored, so a slot keeps
    // its first object even when another prefab name is requested. Only such a reused cell gets
    // Init.
    auto go = row->SlotObject(column);
    std::shared_ptr<GridCell> cell;
    if (go) {
        cell = go->GetComponent<GridCell>();
        go->transform()->SetLocalScale({1, 1, 1});
        if (cell) cell->Init();
    } else {
        if (!tmpl) return nullptr;
        go = AssetsUtils::NewGameObject(tmpl, false);
        if (!go) return nullptr;
        go->SetName(SlotName(column));
        cell = go->GetComponent<GridCell>();
        go->transform()->SetParent(row->transform(), false);
        go->transform()->SetLocalScale({1, 1, 1});
        const float p = m_widthPerGrid;
        // Centres the columns on the row's origin: with a width of 100 and 4 columns, column 0
        // lies at 50 + 0 - 200 = -150 and column 3 at 50 + 300 - 200 = 150.
        const float x = p * 0.5f + p * static_cast<float>(column) - p * static_cast<float>(m_numOfColumns) * 0.5f;
        go->transform()->SetLocalPosition({x, 0, 0});
    }
    go->SetActive(true);
    if (!cell) return nullptr;  // an object without a cell component fills the slot but is no cell
    cell->gridIndex = gridIndex;
    return cell;
}

std::shared_ptr<GridCell> GridScroller::GetGridByPrefab(const std::string& name) {
    auto row = m_curScrollerCell;
    if (!IsAlive(row)) return nullptr;
    std::shared_ptr<engine::GameObject> tmpl;
    // The template is loaded only for an empty slot; a failed load leaves the slot empty and
    // returns null.
    if (!row->SlotObject(m_curChildIndex)) {
        tmpl = AssetsUtils::Load(name);
        if (!tmpl) return nullptr;
    }
    return FillSlot(row, m_curChildIndex, m_curGridIndex, tmpl);
}

// The callback runs before this returns, and gets null when no cell could be made.
int32_t GridScroller::GetGridByPrefab(const std::string& name, const GridCallback::Ptr& callback) {
    auto cell = GetGridByPrefab(name);
    if (callback) callback->Invoke(cell);
    return 0;
}

int32_t GridScroller::GetGridByPrefabAsync(const std::string& name, const GridCallback::Ptr& callback) {
    std::weak_ptr<GridScroller> weakSelf = SelfGrid();
    std::weak_ptr<GridScrollerCell> weakRow = m_curScrollerCell;
    // Copied now because GetCellView moves these fields on to other slots before a later load
    // finishes.
    const int32_t column = m_curChildIndex;
    const int32_t gridIndex = m_curGridIndex;
    auto done = AssetBundleLoader::LoadAssetAysncFinished::FromFunction(
        [weakSelf, weakRow, column, gridIndex, callback](std::shared_ptr<engine::Object> asset) {
            auto self = weakSelf.lock();
            auto row = weakRow.lock();
            std::shared_ptr<GridCell> cell;
            // A grid or row destroyed meanwhile has no slot left to fill.
            if (IsAlive(self) && IsAlive(row))
                cell = self->FillSlot(row, column, gridIndex, std::dynamic_pointer_cast<engine::GameObject>(asset));
            // Runs on every outcome, so the callback must expect a null cell.
            if (callback) callback->Invoke(cell);
        });
    return AssetsUtils::LoadAsync(name, done, false);
}

// Searches only the active rows, so a valid index whose row is not among them gives null. With 4
// columns, index 9 is row 2, slot 1.
std::shared_ptr<GridCell> GridScroller::GetGridByIndex(int32_t gridIndex) const {
    if (m_numOfColumns < 1 || gridIndex < 0) return nullptr;
    const int32_t row = gridIndex / m_numOfColumns;
    for (const auto& v : ActiveCellViews()) {
        if (!IsAlive(v) || v->cellIndex != row) continue;
        auto gridRow = std::dynamic_pointer_cast<GridScrollerCell>(v);
        if (!gridRow) return nullptr;
        auto go = gridRow->SlotObject(gridIndex % m_numOfColumns);
        return go ? go->GetComponent<GridCell>() : nullptr;
    }
    return nullptr;
}

// Gives the first grid of the first active row, such as 12 for row 3 of 4 columns, or -1 when no
// row is active.
int32_t GridScroller::ActiveGridStartIndex() const {
    const auto& active = ActiveCellViews();
    if (active.empty() || !IsAlive(active.front())) return -1;
    return active.front()->cellIndex * m_numOfColumns;
}

void GridScroller::JumpToGridIndex(int32_t gridIndex) {
    auto go = gameObject();
    if (!go || !go->activeInHierarchy()) return;
    std::weak_ptr<GridScroller> weak = SelfGrid();
    // The values are passed as parameters, which the coroutine keeps in its own frame. Captures
    // would live in the temporary lambda and be gone when the coroutine resumes after the wait.
    StartCoroutine([](std::weak_ptr<GridScroller> weak, int32_t gridIndex) -> engine::Coroutine {
        auto wait = engine::Yield::EndOfFrame();
        co_yield wait;
        // The grid may have been destroyed or given other columns during the wait, so the row is
        // worked out only now.
        auto self = weak.lock();
        if (!IsAlive(self) || self->m_numOfColumns < 1) co_return;
        const int32_t row = gridIndex / self->m_numOfColumns;
        // A negative row (an index before the first cell) is ignored like one past the end.
        if (row < 0 || row >= self->NumberOfCells()) co_return;
        self->JumpToDataIndex(row, 0, 0, true);
    }(weak, gridIndex));
}

// Lua indices start at 1, so index 1 is grid 0. A cell that is not active gives null, while one of
// another type throws.
std::shared_ptr<LuaGridCell> GridScrollerLuaExtention::GetGridByLuaIndex(GridScroller& scroller, int32_t index) {
    auto cell = scroller.GetGridByIndex(index - 1);
    if (!cell) return nullptr;
    auto lua = std::dynamic_pointer_cast<LuaGridCell>(cell);
    if (!lua) throw std::runtime_error("invalid cast: the grid cell " + cell->GetName() + " is not a LuaGridCell");
    return lua;
}

void GridScrollerLuaExtention::JumpToLuaGridIndex(GridScroller& scroller, int32_t index) {
    scroller.JumpToGridIndex(index - 1);
}

bool GridScroller::IsMouseLeftButtonUp() { return engine::Input::GetMouseButtonUp(0); }

}  // namespace Orv
