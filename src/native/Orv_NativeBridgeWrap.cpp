/*
 * Binds the bridge to the platform's static methods. Except for New, the entries are static
 * functions, so scripts call them on the class without an object.
 */
#include "lua/Bind.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeBridge.h"
#include "scripting/Wraps.h"

using Orv::NativeBridge;

void Orv_NativeBridgeWrap::Register(lua::Registrar& r) {
    r.BeginClass<NativeBridge>("NativeBridge");
    r.RegFunction("New", lua::New<lua::Ctor<NativeBridge>>);
    r.RegFunction("Init", lua::Function<&NativeBridge::Init>);
    // Each result type has an entry of its own, so the script chooses the type by the name it
    // calls.
    r.RegFunction("CallStaticVoidMethod", lua::Function<&NativeBridge::CallStaticVoidMethod>);
    // The ByKel forms have names of their own instead of being overloads, so argument types do not
    // decide which one runs.
    r.RegFunction("CallStaticVoidMethodByKel", lua::Function<&NativeBridge::CallStaticVoidMethodByKel>);
    r.RegFunction("CallStaticIntMethod", lua::Function<&NativeBridge::CallStaticIntMethod>);
    r.RegFunction("CallStaticFloatMethod", lua::Function<&NativeBridge::CallStaticFloatMethod>);
    r.RegFunction("CallStaticLongMethod", lua::Function<&NativeBridge::CallStaticLongMethod>);
    r.RegFunction("CallStaticDoubleMethod", lua::Function<&NativeBridge::CallStaticDoubleMethod>);
    r.RegFunction("CallStaticStringMethod", lua::Function<&NativeBridge::CallStaticStringMethod>);
    r.RegFunction("CallStaticBoolMethod", lua::Function<&NativeBridge::CallStaticBoolMethod>);
    r.RegFunction("CallStaticBoolMethodByKel", lua::Function<&NativeBridge::CallStaticBoolMethodByKel>);
    r.EndClass();
}
