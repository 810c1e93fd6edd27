/*
 * Binds the sharing service as a Lua class. A script wraps its function in one of the three Finish
 * delegate types, assigns it to the matching callback variable, and then calls a Share method on
 * the object.
 */
#include "lua/Bind.h"
#include "native/Share.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::Share;

namespace {
// Makes an object apart from the one in the SDKCenter registry, so callbacks set on it are not set
// on the object GetShare returns.
std::shared_ptr<Share> New() { return std::make_shared<Share>(); }
}  // namespace

void Orv_ShareWrap::Register(lua::Registrar& r) {
    r.BeginClass<Share>("Share");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("Prepare", lua::Method<&Share::Prepare>);
    r.RegFunction("IsDefault", lua::Method<&Share::IsDefault>);
    r.RegFunction("ShareText", lua::Method<&Share::ShareText>);
    r.RegFunction("ShareImage", lua::Method<&Share::ShareImage>);
    r.RegFunction("ShareMusic", lua::Method<&Share::ShareMusic>);
    r.RegFunction("ShareVideo", lua::Method<&Share::ShareVideo>);
    r.RegFunction("ShareLink", lua::Method<&Share::ShareLink>);
    r.RegFunction("ShareLike", lua::Method<&Share::ShareLike>);
    r.RegFunction("ShareInvite", lua::Method<&Share::ShareInvite>);
    r.RegFunction("Operate", lua::Function<&Share::Operate>);
    // The callback variables are written through Set methods, and their names differ from the
    // delegate constructors below only by the Callback ending.
    r.RegVar("DidShareFinishCallback", lua::Getter<&Share::DidShareFinishCallback>,
             lua::Setter<&Share::SetDidShareFinishCallback>);
    r.RegVar("DidLikeFinishCallback", lua::Getter<&Share::DidLikeFinishCallback>, lua::Setter<&Share::SetDidLikeFinishCallback>);
    r.RegVar("DidInviteFinishCallback", lua::Getter<&Share::DidInviteFinishCallback>,
             lua::Setter<&Share::SetDidInviteFinishCallback>);
    // Called from a script with a Lua function, this builds the delegate that
    // DidShareFinishCallback takes; the next two do the same for their variables.
    r.RegFunction("DidShareFinish", Orv::ConstructCallback<Share::DidShareFinish>);
    r.RegFunction("DidLikeFinish", Orv::ConstructCallback<Share::DidLikeFinish>);
    r.RegFunction("DidInviteFinish", Orv::ConstructCallback<Share::DidInviteFinish>);
    r.EndClass();
}
