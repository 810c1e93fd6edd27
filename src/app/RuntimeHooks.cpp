#include "RuntimeHooks.h"

#include "AsyncDispatcher.h"
#include "engine/Application.h"

namespace Orv {

void RegisterRuntimeHooks() { engine::Application::AddAfterFirstSceneHook([] { AsyncDispatcher::Initialize(); }); }

}  // namespace Orv
