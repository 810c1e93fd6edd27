/*
 * Binds the local notification service as a Lua class whose methods run on an object, taken from
 * New or from SDKCenter.GetLocalPush.
 */
#include "lua/Bind.h"
#include "native/LocalPush.h"
#include "scripting/Wraps.h"

using Orv::LocalPush;

void Orv_LocalPushWrap::Register(lua::Registrar& r) {
    r.BeginClass<LocalPush>("LocalPush");
    r.RegFunction("New", lua::New<lua::Ctor<LocalPush>>);
    r.RegFunction("Prepare", lua::Method<&LocalPush::Prepare>);
    r.RegFunction("SetOtherInfo", lua::Method<&LocalPush::SetOtherInfo>);
    // The text matches the C++ method's spelling, and scripts look the method up by it, so
    // changing it here breaks their calls.
    r.RegFunction("CallFuntionBegin", lua::Method<&LocalPush::CallFuntionBegin>);
    r.RegFunction("AddFunctionParam", lua::Method<&LocalPush::AddFunctionParam>);
    r.RegFunction("CallFunction", lua::Method<&LocalPush::CallFunction>);
    r.RegFunction("CallFunctionEnd", lua::Method<&LocalPush::CallFunctionEnd>);
    r.RegFunction("CancelPush", lua::Method<&LocalPush::CancelPush>);
    r.RegFunction("SetPush", lua::Method<&LocalPush::SetPush>);
    r.EndClass();
}
