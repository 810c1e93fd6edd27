#include "RuntimeHooks.h"

#include "AsyncDispatcher.h"
#include "engine/Application.h"
#include "ScriptComponentTypes.h"
#include "listview/ListViewTypes.h"

namespace Orv {

void RegisterRuntimeHooks() {
    listview::RegisterComponentTypes();
    RegisterScriptComponentTypes();
    engine::Application::AddAfterFirstSceneHook([] { AsyncDispatcher::Initialize(); });
}

}  // namespace Orv
