/*
 * Gives the view its own create global and routes its creation through the shared templates with
 * LuaViewBehaviour as the type. Pushing, clearing and pruning each run the LuaBehaviour step first
 * and then walk the view's own lists. The walk lives in ForEachBindList, so the three operations
 * cover the same fifteen lists in the same order.
 */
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

// The body runs after the base constructor, so this value replaces whatever name was set there.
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
    // The routine goes straight to StartOnFacade, and the caller gets no handle to it.
    scriptdriven::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback), withPool));
}

// Every binding list of this class, in the order they are pushed.
template <class Owner, class F>
void LuaViewBehaviour::ForEachBindList(Owner& self, F&& f) {
    // A list added to the class must be added here too, or it is neither pushed, cleared nor
    // pruned. Owner is const when PushBindings calls and mutable for the other two.
    f(self.m_buttonList);
    f(self.m_textList);
    f(self.m_textMeshList);
    f(self.m_superTextMeshList);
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
}

void LuaViewBehaviour::PushBindings(lua_State* L) const {
    LuaBehaviour::PushBindings(L);
    ForEachBindList(*this, [L](const auto& list) { PushVarBinds(L, list); });
}

void LuaViewBehaviour::ClearAllBinding() {
    LuaBehaviour::ClearAllBinding();
    ForEachBindList(*this, [](auto& list) { list.clear(); });
}

int LuaViewBehaviour::ClearNoneBinding() {
    int removed = LuaBehaviour::ClearNoneBinding();
    // Adds to the base count: 2 removed there and 1 pruned here returns 3.
    ForEachBindList(*this, [&removed](auto& list) { removed += PruneVarBinds(list); });
    return removed;
}

}  // namespace Orv
