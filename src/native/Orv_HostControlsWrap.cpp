// The script classes of the host-activity actions.
#include "lua/Bind.h"
#include "native/HostControls.h"
#include "scripting/Wraps.h"

using namespace Orv;

// Scripts have two ways to an object here: New makes a fresh one, while Instance reads the one the
// class provides.
void Orv_HelperControlWrap::Register(lua::Registrar& r) {
    r.BeginClass<HelperControl>("HelperControl");
    r.RegFunction("New", lua::New<lua::Ctor<HelperControl>>);
    r.RegFunction("GoComment", lua::Method<&HelperControl::GoComment>);
    r.RegFunction("IsShouldShare", lua::Method<&HelperControl::IsShouldShare>);
    r.RegFunction("IsShouldUserCenter", lua::Method<&HelperControl::IsShouldUserCenter>);
    r.RegFunction("OpenFBShare", lua::Method<&HelperControl::OpenFBShare>);
    r.RegFunction("OpenMeMenuItem", lua::Method<&HelperControl::OpenMeMenuItem>);
    r.RegFunction("OpenNaverComment", lua::Method<&HelperControl::OpenNaverComment>);
    // Scripts find the method by this exact text, so the spelling is part of the interface.
    // SlashManager::OnAllSplashFinish passes the same spelling to the host activity when the
    // splash ends.
    r.RegFunction("InitalizeSdkInGameApp", lua::Method<&HelperControl::InitalizeSdkInGameApp>);
    r.RegVar("Instance", lua::Getter<&HelperControl::Instance>, nullptr);
    r.EndClass();
}

// There is no New, so scripts start from Instance and call Open on the object it returns.
void Orv_QuickControlWrap::Register(lua::Registrar& r) {
    r.BeginClass<QuickControl>("QuickControl");
    r.RegFunction("Open", lua::Method<&QuickControl::Open>);
    r.RegVar("Instance", lua::Getter<&QuickControl::Instance>, nullptr);
    r.EndClass();
}

// As with QuickControl, Instance is the only way in that is registered; Init and Open are then
// called on that object.
void Orv_SurverControlWrap::Register(lua::Registrar& r) {
    r.BeginClass<SurverControl>("SurverControl");
    r.RegFunction("Init", lua::Method<&SurverControl::Init>);
    r.RegFunction("Open", lua::Method<&SurverControl::Open>);
    r.RegVar("Instance", lua::Getter<&SurverControl::Instance>, nullptr);
    r.EndClass();
}

// Registers reads only: neither variable has a setter, and no functions are added.
void Orv_LocalControlWrap::Register(lua::Registrar& r) {
    r.BeginClass<LocalControl>("LocalControl");
    r.RegVar("Lang", lua::Getter<&LocalControl::Lang>, nullptr);
    r.RegVar("Instance", lua::Getter<&LocalControl::Instance>, nullptr);
    r.EndClass();
}
