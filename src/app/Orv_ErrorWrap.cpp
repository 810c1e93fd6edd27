/*
 * Exposes Error to scripts with a constructor that takes no arguments and four readable and
 * writable properties. Each write goes through the matching Set method, so script assignments and
 * C++ callers share one path.
 */
#include "app/Error.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::Error;

void Orv_ErrorWrap::Register(lua::Registrar& r) {
    r.BeginClass<Error>("Error");
    r.RegFunction("New", lua::New<lua::Ctor<Error>>);
    r.RegVar("Domain", lua::Getter<&Error::Domain>, lua::Setter<&Error::SetDomain>);
    r.RegVar("Code", lua::Getter<&Error::Code>, lua::Setter<&Error::SetCode>);
    r.RegVar("Description", lua::Getter<&Error::Description>, lua::Setter<&Error::SetDescription>);
    r.RegVar("NativeCode", lua::Getter<&Error::NativeCode>, lua::Setter<&Error::SetNativeCode>);
    r.EndClass();
}
