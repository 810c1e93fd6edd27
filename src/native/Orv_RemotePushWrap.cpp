/*
 * Binds the remote notification service, through which scripts register for push, read the token
 * and set the callback for a finished registration.
 */
#include "lua/Bind.h"
#include "native/RemotePush.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::RemotePush;

namespace {
// The constructor also initialises the native push library and installs its callback, so each New
// from a script repeats both steps.
std::shared_ptr<RemotePush> New() { return std::make_shared<RemotePush>(); }
}  // namespace

void Orv_RemotePushWrap::Register(lua::Registrar& r) {
    r.BeginClass<RemotePush>("RemotePush");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("Prepare", lua::Method<&RemotePush::Prepare>);
    r.RegFunction("RegisterPush", lua::Method<&RemotePush::RegisterPush>);
    r.RegFunction("UnregisterPush", lua::Method<&RemotePush::UnregisterPush>);
    // Static: it finds the callback through the instance that SDKCenter holds.
    r.RegFunction("Operate", lua::Function<&RemotePush::Operate>);
    // Goes through Token and SetToken, which take the token lock, instead of touching the field
    // directly.
    r.RegVar("m_token", lua::Getter<&RemotePush::Token>, lua::Setter<&RemotePush::SetToken>);
    r.RegVar("DidRegisterFinishCallback", lua::Getter<&RemotePush::DidRegisterFinishCallback>,
             lua::Setter<&RemotePush::SetDidRegisterFinishCallback>);
    r.RegFunction("DidRegisterFinish", Orv::ConstructCallback<RemotePush::DidRegisterFinish>);
    r.EndClass();
}
