/*
 * Makes the word filter callable from Lua scripts as the class "FilterWord".
 */
#include "lua/Bind.h"
#include "native/FilterWord.h"
#include "scripting/Wraps.h"

using Orv::FilterWord;

namespace {
void Init(FilterWord& f) { f.Init(); }
}  // namespace

void FilterWordWrap::Register(lua::Registrar& r) {
    r.BeginClass<FilterWord>("FilterWord");
    r.RegFunction("CreateInstance", lua::Function<&FilterWord::CreateInstance>);
    r.RegFunction("PurgeInstance", lua::Function<&FilterWord::PurgeInstance>);
    // A script's New reads the word list into a separate filter, while CreateInstance hands out
    // the shared one.
    r.RegFunction("New", lua::New<lua::Factory<&FilterWord::New>>);
    r.RegFunction("Init", lua::Method<&Init>);
    r.RegFunction("HasFilterWord", lua::Method<&FilterWord::HasFilterWord>);
    r.RegFunction("Filter", lua::Method<&FilterWord::Filter>);
    r.EndClass();
}
