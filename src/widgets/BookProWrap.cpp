// The page-curl book as scripts see it (global table): the tab entries, the drag and release
// entry points, the curl steps and the book's fields. Its papers cross as one opaque list.
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/BookPro.h"

namespace lua {
// Publishes the page-curl book to Lua as one class whose functions and variables go straight to
// the members of a live BookPro. Most variables read and write the C++ field itself, so a script's
// assignment takes effect without any layout step. The paper list is the exception: it crosses as
// an opaque handle around a copy, made afresh on each read and copied back on each write.
// CurrentPaper, the corner points and the height go through accessor methods instead of fields.
template <>
struct OpaqueName<std::vector<Paper>> {
    static std::string Get() { return "BookPro.Papers"; }
};
}  // namespace lua

namespace {

// The handle owns a new vector, so it is a snapshot: later changes to the book's list don't show
// in it. The copied Paper entries still share the same page objects through their shared pointers.
lua::Opaque<std::vector<Paper>> Papers(const BookPro& b) { return {std::make_shared<std::vector<Paper>>(b.papers)}; }
// Copies in the other direction, so the book never shares its vector with the handle. Only the
// field changes here; the pages are not laid out again until UpdatePages or a CurrentPaper
// assignment runs.
void SetPapers(BookPro& b, lua::Opaque<std::vector<Paper>> list) {
    // A handle with no list behind it means an empty book, not "keep the old papers".
    if (list.ptr) b.papers = *list.ptr;
    else b.papers.clear();
}

}  // namespace

// The quoted names are what scripts depend on. Renaming a C++ member only needs its pointer
// changed here, while changing a string breaks the scripts that use it.
void BookProWrap::Register(lua::Registrar& r) {
    using T = BookPro;
    r.BeginClass<T, engine::Behaviour>("BookPro");
    r.RegFunction("OnMouseOnePage", lua::Method<&T::OnMouseOnePage>);
    r.RegFunction("OnMouseTwoPage", lua::Method<&T::OnMouseTwoPage>);
    r.RegFunction("OnMouseThreePage", lua::Method<&T::OnMouseThreePage>);
    r.RegFunction("OnMouseFourPage", lua::Method<&T::OnMouseFourPage>);
    r.RegFunction("OnMouseFivePage", lua::Method<&T::OnMouseFivePage>);
    r.RegFunction("OnMouseDragRightPage", lua::Method<&T::OnMouseDragRightPage>);
    r.RegFunction("OnMouseDragLeftPage", lua::Method<&T::OnMouseDragLeftPage>);
    // Unlike the OnMouseDrag pair, which take no arguments, these two take the point from the
    // caller, in the panel's local space.
    r.RegFunction("DragRightPageToPoint", lua::Method<&T::DragRightPageToPoint>);
    r.RegFunction("DragLeftPageToPoint", lua::Method<&T::DragLeftPageToPoint>);
    r.RegFunction("OnMouseRelease", lua::Method<&T::OnMouseRelease>);
    r.RegFunction("ReleasePage", lua::Method<&T::ReleasePage>);
    r.RegFunction("TweenForward", lua::Method<&T::TweenForward>);
    r.RegFunction("TweenBack", lua::Method<&T::TweenBack>);
    r.RegFunction("UpdateBook", lua::Method<&T::UpdateBook>);
    r.RegFunction("UpdateBookRTLToPoint", lua::Method<&T::UpdateBookRTLToPoint>);
    r.RegFunction("UpdateBookLTRToPoint", lua::Method<&T::UpdateBookLTRToPoint>);
    r.RegFunction("Flip", lua::Method<&T::Flip>);
    r.RegFunction("UpdatePages", lua::Method<&T::UpdatePages>);
    r.RegFunction("transformPoint", lua::Method<&T::transformPoint>);
    r.RegFunction("transformPointMousePosition", lua::Method<&T::transformPointMousePosition>);
    r.RegVar("ClippingPlane", lua::Getter<&T::ClippingPlane>, lua::Setter<&T::ClippingPlane>);
    r.RegVar("Shadow", lua::Getter<&T::Shadow>, lua::Setter<&T::Shadow>);
    r.RegVar("LeftPageShadow", lua::Getter<&T::LeftPageShadow>, lua::Setter<&T::LeftPageShadow>);
    r.RegVar("RightPageShadow", lua::Getter<&T::RightPageShadow>, lua::Setter<&T::RightPageShadow>);
    r.RegVar("ShadowLTR", lua::Getter<&T::ShadowLTR>, lua::Setter<&T::ShadowLTR>);
    r.RegVar("LeftPageTransform", lua::Getter<&T::LeftPageTransform>, lua::Setter<&T::LeftPageTransform>);
    r.RegVar("RightPageTransform", lua::Getter<&T::RightPageTransform>, lua::Setter<&T::RightPageTransform>);
    r.RegVar("interactable", lua::Getter<&T::interactable>, lua::Setter<&T::interactable>);
    r.RegVar("enableShadowEffect", lua::Getter<&T::enableShadowEffect>, lua::Setter<&T::enableShadowEffect>);
    r.RegVar("hasTransparentPages", lua::Getter<&T::hasTransparentPages>, lua::Setter<&T::hasTransparentPages>);
    // The raw field, with no clamp and no layout. With the default range of 0 to 1, writing 5 here
    // stores 5, while writing 5 to CurrentPaper stores 2 (EndFlippingPaper + 1).
    r.RegVar("currentPaper", lua::Getter<&T::currentPaper>, lua::Setter<&T::currentPaper>);
    r.RegVar("papers", lua::Getter<&Papers>, lua::Setter<&SetPapers>);
    r.RegVar("OnFlip", lua::Getter<&T::OnFlip>, lua::Setter<&T::OnFlip>);
    // Lua names are case-sensitive: oneClick is the UI event object, while OneClick further down
    // is the single delegate, which may be null.
    r.RegVar("oneClick", lua::Getter<&T::oneClick>, lua::Setter<&T::oneClick>);
    r.RegVar("twoClick", lua::Getter<&T::twoClick>, lua::Setter<&T::twoClick>);
    r.RegVar("threeClick", lua::Getter<&T::threeClick>, lua::Setter<&T::threeClick>);
    r.RegVar("fourClick", lua::Getter<&T::fourClick>, lua::Setter<&T::fourClick>);
    r.RegVar("fiveClick", lua::Getter<&T::fiveClick>, lua::Setter<&T::fiveClick>);
    r.RegVar("StartFlippingPaper", lua::Getter<&T::StartFlippingPaper>, lua::Setter<&T::StartFlippingPaper>);
    r.RegVar("EndFlippingPaper", lua::Getter<&T::EndFlippingPaper>, lua::Setter<&T::EndFlippingPaper>);
    r.RegVar("OneClick", lua::Getter<&T::OneClick>, lua::Setter<&T::OneClick>);
    r.RegVar("TwoClick", lua::Getter<&T::TwoClick>, lua::Setter<&T::TwoClick>);
    r.RegVar("ThreeClick", lua::Getter<&T::ThreeClick>, lua::Setter<&T::ThreeClick>);
    r.RegVar("FourClick", lua::Getter<&T::FourClick>, lua::Setter<&T::FourClick>);
    r.RegVar("FiveClick", lua::Getter<&T::FiveClick>, lua::Setter<&T::FiveClick>);
    r.RegVar("CurrentPaper", lua::Getter<&T::CurrentPaper>, lua::Setter<&T::SetCurrentPaper>);
    // A null setter leaves these last three without a write path; the corners come from the book's
    // own working state.
    r.RegVar("EndBottomLeft", lua::Getter<&T::EndBottomLeft>, nullptr);
    r.RegVar("EndBottomRight", lua::Getter<&T::EndBottomRight>, nullptr);
    r.RegVar("Height", lua::Getter<&T::Height>, nullptr);
    r.EndClass();
}
