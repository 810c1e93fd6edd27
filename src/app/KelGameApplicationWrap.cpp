/*
 * Exposes KelGameApplication to scripts as a subclass of GameApplication, with OnHostMessage as
 * its one registered function.
 */
#include "app/GameApplication.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::KelGameApplication;

void KelGameApplicationWrap::Register(lua::Registrar& r) {
    r.BeginClass<KelGameApplication, Orv::GameApplication>("KelGameApplication");
    r.RegFunction("OnHostMessage", lua::Method<&KelGameApplication::OnHostMessage>);
    r.EndClass();
}
