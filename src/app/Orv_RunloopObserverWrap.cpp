/*
 * Lets scripts construct a RunloopObserver without arguments and call Operate and Reset on it; no
 * fields are exposed.
 */
#include "app/Runloop.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::RunloopObserver;

void Orv_RunloopObserverWrap::Register(lua::Registrar& r) {
    r.BeginClass<RunloopObserver>("RunloopObserver");
    r.RegFunction("Operate", lua::Method<&RunloopObserver::Operate>);
    r.RegFunction("Reset", lua::Method<&RunloopObserver::Reset>);
    r.RegFunction("New", lua::New<lua::Ctor<RunloopObserver>>);
    r.EndClass();
}
