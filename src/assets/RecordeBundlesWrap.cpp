/*
 * Exposes the recorder to Lua as one shared object with a Recorde call and a switch that scripts
 * can set but not read.
 */
#include "assets/RecordeBundles.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

void RecordeBundlesWrap::Register(lua::Registrar& r) {
    r.BeginClass<RecordeBundles>("RecordeBundles");
    r.RegFunction("Recorde", lua::Method<&RecordeBundles::Recorde>);
    r.RegVar("Instance", lua::Getter<&RecordeBundles::Instance>, nullptr);
    r.RegVar("RecordeBundle", nullptr, lua::Setter<&RecordeBundles::SetRecordeBundle>);
    r.EndClass();
}
