// The script classes of the permission request and the splash coordination.
#include "lua/Bind.h"
#include "native/PermissionManager.h"
#include "native/SlashManager.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using namespace Orv;

// RequestPermission only starts the request. The answer comes later through one of the two
// callback variables, so scripts should set those first.
void Orv_PermissionManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<PermissionManager>("PermissionManager");
    r.RegFunction("New", lua::New<lua::Ctor<PermissionManager>>);
    r.RegFunction("RequestPermission", lua::Function<&PermissionManager::RequestPermission>);
    // This slot and the denied one below are static, shared by all objects of the class. Each is
    // emptied after it fires, so a script must assign it again before the next request.
    r.RegVar("DidPermissionGranted", lua::Getter<&PermissionManager::DidPermissionGranted>,
             lua::Setter<&PermissionManager::DidPermissionGranted>);
    r.RegVar("DidPermissionDenied", lua::Getter<&PermissionManager::DidPermissionDenied>,
             lua::Setter<&PermissionManager::DidPermissionDenied>);
    // Turns a Lua function into the delegate type that the matching variable holds; granted and
    // denied each have a type of their own.
    r.RegFunction("DidPermissionGrantedDelegate", ConstructCallback<PermissionManager::DidPermissionGrantedDelegate>);
    r.RegFunction("DidPermissionDeniedDelegate", ConstructCallback<PermissionManager::DidPermissionDeniedDelegate>);
    r.EndClass();
}

void Orv_SlashManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<SlashManager>("SlashManager");
    r.RegFunction("New", lua::New<lua::Ctor<SlashManager>>);
    r.RegFunction("NotifyFirstFrameFinish", lua::Function<&SlashManager::NotifyFirstFrameFinish>);
    r.RegFunction("HasSplash", lua::Function<&SlashManager::HasSplash>);
    // Also a static slot that is emptied after it fires, so it serves one splash finish per
    // assignment.
    r.RegVar("DidAllSplashFinished", lua::Getter<&SlashManager::DidAllSplashFinished>,
             lua::Setter<&SlashManager::DidAllSplashFinished>);
    r.RegFunction("DidAllSplashFinishedDelegate", ConstructCallback<SlashManager::DidAllSplashFinishedDelegate>);
    r.EndClass();
}
