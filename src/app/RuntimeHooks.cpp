#include "RuntimeHooks.h"

#include "AsyncDispatcher.h"
#include "engine/Application.h"
#include "ScriptComponentTypes.h"
#include "listview/ListViewTypes.h"
#include "widgets/WidgetTypes.h"

namespace Orv {

void RegisterRuntimeHooks() {
    listview::RegisterComponentTypes();
    RegisterWidgetTypes();
    RegisterScriptComponentTypes();
    engine::Application::AddAfterFirstSceneHook([] { AsyncDispatcher::Initialize(); });
}

}  // namespace Orv
