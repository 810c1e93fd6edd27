/*
 * Exposes PoolManager to scripts, with small free functions standing in for its overloaded calls.
 * Each wrapper takes the manager first, fixes one argument list and forwards to the member, so the
 * overload sets can tell calls by path from calls by template. Settings are bound straight to
 * fields, and the shared instance is a read-only property.
 */
#include "app/PoolManager.h"
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using engine::GameObject;
using Orv::PoolManager;

namespace {

using GameObjectPtr = std::shared_ptr<GameObject>;
using Callback = std::shared_ptr<PoolManager::Callback>;

// Warming by path returns an object to the script; warming by template returns nothing.
GameObjectPtr WarmPoolByPath(PoolManager& p, const std::string& path, int32_t size) { return p.WarmPool(path, size); }
void WarmPoolByTemplate(PoolManager& p, GameObjectPtr tmpl, int32_t size) { p.WarmPool(tmpl, size); }

// The short form passes a null callback; both forms return the manager's integer result unchanged.
int32_t WarmPoolAsync(PoolManager& p, const std::string& path, int32_t size) { return p.WarmPoolAsync(path, size, nullptr); }
int32_t WarmPoolAsyncThen(PoolManager& p, const std::string& path, int32_t size, Callback callback) {
    return p.WarmPoolAsync(path, size, callback);
}

// The two spawn forms differ only in the type of the first argument, a string or a game object.
GameObjectPtr SpawnByPath(PoolManager& p, const std::string& path) { return p.SpawnObject(path); }
GameObjectPtr SpawnByTemplate(PoolManager& p, GameObjectPtr tmpl) { return p.SpawnObject(tmpl); }

// Release(copy) passes a delay of 0, while Release(copy, 2.5) reaches ReleaseAfter and passes 2.5.
bool ReleaseNow(PoolManager& p, GameObjectPtr copy) { return p.Release(copy, 0.0f); }
bool ReleaseAfter(PoolManager& p, GameObjectPtr copy, float seconds) { return p.Release(copy, seconds); }

}  // namespace

void Orv_PoolManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<PoolManager, engine::Behaviour>("PoolManager");
    r.RegFunction("ClearPool", lua::Method<&PoolManager::ClearPool>);
    r.RegFunction("WarmPool", lua::ExtensionOverloads<&WarmPoolByPath, &WarmPoolByTemplate>);
    r.RegFunction("WarmPoolAsync", lua::ExtensionOverloads<&WarmPoolAsync, &WarmPoolAsyncThen>);
    r.RegFunction("SpawnObject", lua::ExtensionOverloads<&SpawnByPath, &SpawnByTemplate>);
    r.RegFunction("SpawnObjectAsync", lua::Method<&PoolManager::SpawnObjectAsync>);
    r.RegFunction("Release", lua::ExtensionOverloads<&ReleaseNow, &ReleaseAfter>);
    r.RegFunction("ReleaseImmediate", lua::Method<&PoolManager::ReleaseImmediate>);
    r.RegFunction("PrintStatus", lua::Method<&PoolManager::PrintStatus>);
    // The four settings are fields written directly, so an assignment from a script runs no check
    // at this point.
    r.RegVar("logStatus", lua::Getter<&PoolManager::logStatus>, lua::Setter<&PoolManager::logStatus>);
    r.RegVar("expiredTime", lua::Getter<&PoolManager::expiredTime>, lua::Setter<&PoolManager::expiredTime>);
    r.RegVar("maxCount", lua::Getter<&PoolManager::maxCount>, lua::Setter<&PoolManager::maxCount>);
    r.RegVar("checkInterval", lua::Getter<&PoolManager::checkInterval>, lua::Setter<&PoolManager::checkInterval>);
    r.RegVar("Instance", lua::Getter<&PoolManager::Instance>, nullptr);
    r.EndClass();
}
