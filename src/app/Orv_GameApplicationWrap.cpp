/*
 * Registers GameApplication with the script runtime as a kind of engine::Behaviour. GetInstance is
 * bound as a plain function, while the other calls need an instance, and the default canvas name
 * can be read and written.
 */
#include "app/GameApplication.h"
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/PlatformCallbackTypes.h"
#include "scripting/Wraps.h"

using Orv::GameApplication;

namespace {
// The callback is taken and never called.
void ReloadManifest(GameApplication& app, std::shared_ptr<Std::Action0> callback) {
    app.ReloadManifest([callback] {});
}
}  // namespace

void Orv_GameApplicationWrap::Register(lua::Registrar& r) {
    r.BeginClass<GameApplication, engine::Behaviour>("GameApplication");
    r.RegFunction("GetInstance", lua::Function<&GameApplication::GetInstance>);
    r.RegFunction("SwitchLuaEngine", lua::Method<&GameApplication::SwitchLuaEngine>);
    r.RegFunction("GetCanvasName", lua::Method<&GameApplication::GetCanvasName>);
    // Binds the local adapter, not the member, because the script side supplies an Action0
    // delegate.
    r.RegFunction("ReloadManifest", lua::Method<&ReloadManifest>);
    r.RegVar("s_defaultCanvasName", lua::Getter<&GameApplication::s_defaultCanvasName>,
             lua::Setter<&GameApplication::s_defaultCanvasName>);
    r.EndClass();
}
