/*
 * Gathers the start-up registration calls of the app's component types in one function and queues
 * one later step, the dispatcher's initialization, as a hook.
 */
#include "RuntimeHooks.h"

#include "AsyncDispatcher.h"
#include "PreloadingView.h"
#include "ScriptComponentTypes.h"
#include "engine/Application.h"
#include "listview/ListViewTypes.h"
#include "update/TestCompression.h"
#include "native/LangLabel.h"
#include "native/WebViewMgr.h"
#include "presentation/Map.h"
#include "presentation/SpineObjSortCtrl.h"
#include "widgets/WidgetTypes.h"

namespace Orv {

void RegisterRuntimeHooks() {
    listview::RegisterComponentTypes();
    RegisterWidgetTypes();
    RegisterPresentationTypes();
    RegisterTileMapTypes();
    PreloadingView::RegisterTemplate();
    RegisterScriptComponentTypes();
    TestCompression::RegisterComponentType();
    LangLabel::RegisterType();
    WebViewMgr::RegisterType();
    // Only the hook is added here; the dispatcher is initialized after the first scene, not during
    // this call.
    engine::Application::AddAfterFirstSceneHook([] { AsyncDispatcher::Initialize(); });
}

}  // namespace Orv
