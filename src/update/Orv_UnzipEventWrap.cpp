/*
 * Registers UnzipEvent with Lua as a class derived from RunloopObserver, with methods to operate
 * and reset it and variables for its callbacks, error, counts and type.
 */
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "update/Unzip.h"

using Orv::Unzip;
using Orv::UnzipEvent;

void Orv_UnzipEventWrap::Register(lua::Registrar& r) {
    r.BeginClass<UnzipEvent, Orv::RunloopObserver>("UnzipEvent");
    // The constructor takes a shared_ptr to the Unzip, so a script passes that object to New.
    r.RegFunction("New", lua::New<lua::Ctor<UnzipEvent, std::shared_ptr<Unzip>>>);
    r.RegFunction("Operate", lua::Method<&UnzipEvent::Operate>);
    r.RegFunction("Reset", lua::Method<&UnzipEvent::Reset>);
    // Writes from here on go through the class's Set methods, not straight to fields, so logic
    // placed there also runs for scripts.
    r.RegVar("UnzipProgress", lua::Getter<&UnzipEvent::UnzipProgress>, lua::Setter<&UnzipEvent::SetUnzipProgress>);
    r.RegVar("UnzipFinish", lua::Getter<&UnzipEvent::UnzipFinish>, lua::Setter<&UnzipEvent::SetUnzipFinish>);
    r.RegVar("Unzip", lua::Getter<&UnzipEvent::GetUnzip>, lua::Setter<&UnzipEvent::SetUnzip>);
    r.RegVar("Error", lua::Getter<&UnzipEvent::GetError>, lua::Setter<&UnzipEvent::SetError>);
    r.RegVar("CurCount", lua::Getter<&UnzipEvent::GetCurCount>, lua::Setter<&UnzipEvent::SetCurCount>);
    r.RegVar("TotalCount", lua::Getter<&UnzipEvent::GetTotalCount>, lua::Setter<&UnzipEvent::SetTotalCount>);
    r.RegVar("EventType", lua::Getter<&UnzipEvent::GetEventType>, lua::Setter<&UnzipEvent::SetEventType>);
    r.EndClass();
}
