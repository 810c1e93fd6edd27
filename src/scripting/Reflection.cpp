/*
 * Keeps one process-wide map from type and member name to a C function, filled by RegisterStatic
 * and read by FindStatic, on which the script-facing GetStaticMethod rests; it belongs to no
 * runtime, so entries outlast a closed one.
 */
#include "Reflection.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "lua/Bind.h"
#include "scripting/Wraps.h"

namespace Orv {

namespace {

std::map<std::pair<std::string, std::string>, lua_CFunction>& Statics() {
    // Built on first use and never freed, so lookups still work while other statics are being
    // destroyed.
    static auto* table = new std::map<std::pair<std::string, std::string>, lua_CFunction>();
    return *table;
}

// GetStaticMethod(type, member) -> the operation as a function; an unknown name is an error.
int GetStaticMethod(lua_State* L) {
    const auto type = lua::Check<std::string>(L, 1);
    const auto member = lua::Check<std::string>(L, 2);
    lua_CFunction fn = Reflection::FindStatic(type, member);
    if (!fn) throw std::invalid_argument("Reflection: no static operation " + type + "." + member);
    // Scripts receive this pointer itself; replacing the entry later does not change functions
    // already handed out.
    lua_pushcfunction(L, fn);
    return 1;
}

}  // namespace

void Reflection::RegisterStatic(const std::string& type, const std::string& member, lua_CFunction fn) {
    Statics()[{type, member}] = fn;
}

lua_CFunction Reflection::FindStatic(const std::string& type, const std::string& member) {
    auto it = Statics().find({type, member});
    return it == Statics().end() ? nullptr : it->second;
}

}  // namespace Orv

void Bridge_ReflectionWrap::Register(lua::Registrar& r) {
    r.BeginClass<Orv::Reflection>("Reflection");
    r.RegFunction("GetStaticMethod", lua::Raw<&Orv::GetStaticMethod>, lua::MemberKind::Static);
    r.EndClass();
}
