#pragma once
// Script functions in place of the objects widgets call: the recycling list scroller's data
// source (LuaEnhanceScrollerDelegate), the grid scroller's data source (LuaGridScrollerDelegate)
// and the long-press receiver (LuaUILongTouchDelegate). Each operation makes a protected call
// of its function. Index bases at the script boundary:
//   list data source, dispatch form: the operation's name, then the 0-based indices unchanged;
//   list data source, three functions: dataIndex + 1 and cellIndex + 1;
//   grid data source: gridIndex + 1 and the row index unchanged (0-based);
//   long press: the count unchanged.
// A function that is missing or whose runtime has closed answers 0 for counts and sizes, null
// for cell views, and nothing otherwise. Main thread only.
#include <cstdint>
#include <memory>

#include "listview/Scroller.h"
#include "lua/Ref.h"
#include "widgets/GridScroller.h"
#include "widgets/UILongTouch.h"

namespace Orv {

class LuaEnhanceScrollerDelegate : public listview::IScrollerDelegate {
public:
    // The dispatch form: one function that gets the operation's name first.
    explicit LuaEnhanceScrollerDelegate(lua::FunctionRef luaFunction) : m_function(std::move(luaFunction)) {}
    // The three-function form.
    static std::shared_ptr<LuaEnhanceScrollerDelegate> Create(lua::FunctionRef getNumberOfCells,
                                                              lua::FunctionRef getCellViewSize,
                                                              lua::FunctionRef getCellView);

    int32_t GetNumberOfCells(const std::shared_ptr<listview::Scroller>& scroller) override;
    float GetCellViewSize(const std::shared_ptr<listview::Scroller>& scroller, int32_t dataIndex) override;
    std::shared_ptr<listview::ScrollerCellView> GetCellView(const std::shared_ptr<listview::Scroller>& scroller,
                                                            int32_t dataIndex, int32_t cellIndex) override;

private:
    LuaEnhanceScrollerDelegate() = default;

    lua::FunctionRef m_function;
    lua::FunctionRef m_getNumberOfCells;
    lua::FunctionRef m_getCellViewSize;
    lua::FunctionRef m_getCellView;
};

class LuaGridScrollerDelegate : public IGridScrollerDelegate {
public:
    LuaGridScrollerDelegate() = default;
    static std::shared_ptr<LuaGridScrollerDelegate> Create(lua::FunctionRef getNumberOfGrids, lua::FunctionRef gridAt);

    int32_t GetNumberOfGrids(const std::shared_ptr<GridScroller>& scroller) override;
    void GridAt(const std::shared_ptr<GridScroller>& scroller, int32_t gridIndex, int32_t cellIndex) override;

private:
    lua::FunctionRef m_getNumberOfGrids;
    lua::FunctionRef m_gridAt;
};

class LuaUILongTouchDelegate : public UILongTouchDelegate {
public:
    // The parameters come in the order enter, execute, exit.
    static std::shared_ptr<LuaUILongTouchDelegate> Create(lua::FunctionRef OnLongClickEnter,
                                                          lua::FunctionRef OnLongClickExectute,
                                                          lua::FunctionRef OnLongClickExit);

    void OnLongClickExectute(const std::shared_ptr<engine::GameObject>& gameObject) override;
    void OnLongClickEnter(const std::shared_ptr<engine::GameObject>& gameObject) override;
    void OnLongClickExit(const std::shared_ptr<engine::GameObject>& gameObject, int32_t cnt) override;

private:
    LuaUILongTouchDelegate() = default;

    lua::FunctionRef m_onLongClickExectute;
    lua::FunctionRef m_onLongClickEnter;
    lua::FunctionRef m_onLongClickExit;
};

}  // namespace Orv
