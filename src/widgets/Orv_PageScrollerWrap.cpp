// The page scroller as scripts see it (module Orv): its nine fields, no methods; and the
// looping list view's init parameters (module ListView), which its initParam holds.
#include "listview/LoopListViewInitParam.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/PageScroller.h"

using Orv::PageScroller;
using listview::LoopListViewInitParam;

void Orv_PageScrollerWrap::Register(lua::Registrar& r) {
    r.BeginClass<PageScroller, engine::Behaviour>("PageScroller");
    // Start reads this field once to install its hooks, so the list has to be in place by then. A
    // list assigned later gets no hooks from this component.
    r.RegVar("mLoopListView", lua::Getter<&PageScroller::mLoopListView>, lua::Setter<&PageScroller::mLoopListView>);
    r.RegVar("initParam", lua::Getter<&PageScroller::initParam>, lua::Setter<&PageScroller::initParam>);
    // The list receives the count once, at start, but the component goes on reading the field to
    // check page and dot indexes. Changing it later therefore moves those limits without resizing
    // the list.
    r.RegVar("mPageCount", lua::Getter<&PageScroller::mPageCount>, lua::Setter<&PageScroller::mPageCount>);
    r.RegVar("mDotsRootObj", lua::Getter<&PageScroller::mDotsRootObj>, lua::Setter<&PageScroller::mDotsRootObj>);
    r.RegVar("mOnGetItemByIndex", lua::Getter<&PageScroller::mOnGetItemByIndex>,
             lua::Setter<&PageScroller::mOnGetItemByIndex>);
    // Looked up anew at each change, unlike OnListViewStart, which is copied into the list at
    // start.
    r.RegVar("mOnSnapNearestChanged", lua::Getter<&PageScroller::mOnSnapNearestChanged>,
             lua::Setter<&PageScroller::mOnSnapNearestChanged>);
    r.RegVar("OnListViewStart", lua::Getter<&PageScroller::OnListViewStart>, lua::Setter<&PageScroller::OnListViewStart>);
    // This switch and the next are read in every late update, so scripts can turn them on at run
    // time. Turning one off stops the updates but leaves the last alpha or scale in place.
    r.RegVar("mCrossFade", lua::Getter<&PageScroller::mCrossFade>, lua::Setter<&PageScroller::mCrossFade>);
    r.RegVar("mDoScale", lua::Getter<&PageScroller::mDoScale>, lua::Setter<&PageScroller::mDoScale>);
    r.EndClass();
}

void ListView_LoopListViewInitParamWrap::Register(lua::Registrar& r) {
    r.BeginClass<LoopListViewInitParam>("LoopListViewInitParam");
    // A plain class without an engine base, so scripts can construct one themselves.
    r.RegFunction("New", lua::New<lua::Ctor<LoopListViewInitParam>>);
    // Bound as a static function: it is called on the class, without an object.
    r.RegFunction("CopyDefaultInitParam", lua::Function<&LoopListViewInitParam::CopyDefaultInitParam>);
    r.RegVar("mSnapVecThreshold", lua::Getter<&LoopListViewInitParam::mSnapVecThreshold>,
             lua::Setter<&LoopListViewInitParam::mSnapVecThreshold>);
    r.RegVar("mSnapMoveDefaultMaxAbsVec", lua::Getter<&LoopListViewInitParam::mSnapMoveDefaultMaxAbsVec>,
             lua::Setter<&LoopListViewInitParam::mSnapMoveDefaultMaxAbsVec>);
    r.RegVar("mSmoothDumpRate", lua::Getter<&LoopListViewInitParam::mSmoothDumpRate>,
             lua::Setter<&LoopListViewInitParam::mSmoothDumpRate>);
    r.RegVar("mSnapFinishThreshold", lua::Getter<&LoopListViewInitParam::mSnapFinishThreshold>,
             lua::Setter<&LoopListViewInitParam::mSnapFinishThreshold>);
    r.EndClass();
}
