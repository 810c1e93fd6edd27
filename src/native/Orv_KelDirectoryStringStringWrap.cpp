/*
 * Binds the string dictionary so that scripts can create one, fill it with Add and get its
 * contents back through ToTable.
 */
#include "lua/Bind.h"
#include "native/KelDirectoryStringString.h"
#include "scripting/Wraps.h"

using Orv::KelDirectoryStringString;

void Orv_KelDirectoryStringStringWrap::Register(lua::Registrar& r) {
    r.BeginClass<KelDirectoryStringString>("KelDirectoryStringString");
    r.RegFunction("New", lua::New<lua::Ctor<KelDirectoryStringString>>);
    r.RegFunction("Add", lua::Method<&KelDirectoryStringString::Add>);
    r.RegFunction("ToTable", lua::Method<&KelDirectoryStringString::ToTable>);
    // Assignment goes through SetData rather than straight into a field.
    r.RegVar("Data", lua::Getter<&KelDirectoryStringString::Data>, lua::Setter<&KelDirectoryStringString::SetData>);
    r.EndClass();
}
