/*
 * Exposes SceneLoadManager to Lua as a class deriving from engine::Behaviour, with its load method
 * and an Instance variable without a setter.
 */
#include "app/SceneLoadManager.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

void SceneLoadManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<SceneLoadManager, engine::Behaviour>("SceneLoadManager");
    r.RegFunction("LoadAsyncScene", lua::Method<&SceneLoadManager::LoadAsyncScene>);
    r.RegVar("Instance", lua::Getter<&SceneLoadManager::Instance>, nullptr);
    r.EndClass();
}
