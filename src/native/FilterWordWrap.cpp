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
    r.RegFunction("Init", lua::Method<&Init>);
    r.EndClass();
}
