// Reads the registered surface back from the class tables and the recorded module members.
#include "lua/Surface.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "lua/Registrar.h"
#include "lua/StateData.h"

namespace lua {

namespace {

// Cuts at the last dot, so "Orv.Manifest.Entry" becomes {"Orv.Manifest", "Entry"}, and a path
// without a dot is placed under "_G".
std::pair<std::string, std::string> Split(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {"_G", path};
    return {path.substr(0, dot), path.substr(dot + 1)};
}

// The kind recorded for the function at idx.
std::string FunctionKind(lua_State* L, detail::StateData& d, int idx) {
    // Without the kinds table the registry read below would push nil, and lua_rawget needs a real
    // table.
    if (d.memberKinds == LUA_NOREF) return "unknown";
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.memberKinds);
    // The table just pushed moves relative indices by one: a caller's -1 is now -2. Absolute
    // indices stay as they are.
    lua_pushvalue(L, idx < 0 ? idx - 1 : idx);
    lua_rawget(L, -2);
    const auto kind = lua_isnumber(L, -1) ? static_cast<MemberKind>(lua_tointeger(L, -1)) : MemberKind::Unknown;
    lua_pop(L, 2);
    switch (kind) {
        case MemberKind::Instance: return "function";
        case MemberKind::Static: return "static";
        case MemberKind::Callback: return "callback";
        case MemberKind::Unknown: break;
    }
    return "unknown";
}

bool IsMechanics(const std::string& key) { return key == "__index" || key == "__newindex" || key == "__gc"; }

// Pushes the raw value at the dotted path from the globals (nil when a level is missing).
void PushPath(lua_State* L, const std::string& path) {
    // An empty path skips the loop and leaves the globals table itself, which is how functions
    // registered in "_G" are found.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    // The last segment sets dot to the path's size, so start ends one past it and stops the loop.
    // For "Orv.Account" (size 11), start goes 0, 4, 12.
    while (!path.empty() && start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, path.data() + start, dot - start);
        // Raw reads keep metamethods from running; removing the parent then leaves exactly one
        // value above the caller's stack on every way out.
        lua_rawget(L, -2);
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void DescribeClass(lua_State* L, detail::StateData& d, const detail::ClassSlot& slot, std::vector<SurfaceRow>& out) {
    const std::pair<std::string, std::string> name = Split(slot.fullName);
    auto add = [&](const std::string& member, std::string kind) {
        out.push_back({name.first, name.second, member, std::move(kind), true});
    };
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.table);
    const int c = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, c)) {
        // Keys are tested by type first, because lua_tostring would turn a number key into a
        // string in place and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            // Nested tables are classes or modules of their own; the shared metamethods every
            // class gets take the object like any instance member.
            if (IsMechanics(key) || lua_istable(L, -1)) {
            } else if (!lua_isfunction(L, -1)) {
                add(key, "field");
            } else {
                std::string kind = FunctionKind(L, d, -1);
                // A metamethod with no recorded kind, such as "__tostring", is reported as an
                // instance function; other names stay "unknown".
                if (kind == "unknown" && key.rfind("__", 0) == 0) kind = "function";
                add(key, std::move(kind));
            }
        }
        lua_pop(L, 1);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.getters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot.setters);
    // These positions hold because the finished lua_next loop has popped its last key, leaving the
    // class table on top.
    const int g = c + 1, s = c + 2;
    lua_pushnil(L);
    // Only the getters table is walked, and setters are looked up by the same key, so a write-only
    // variable appears through a false entry there.
    while (lua_next(L, g)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            lua_pushvalue(L, -2);
            lua_rawget(L, s);
            const bool readable = lua_isfunction(L, -2), writable = lua_isfunction(L, -1);
            // A getter function gives "get", or "getset" with a setter beside it; false gives
            // "set"; a non-function value such as 5 gives "const".
            const bool constant = !readable && !(lua_isboolean(L, -2) && !lua_toboolean(L, -2));
            add(key, constant ? "const" : readable ? (writable ? "getset" : "get") : "set");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

}  // namespace

std::vector<SurfaceRow> DescribeSurface(lua_State* L) {
    detail::StateData& d = *detail::Data(L);
    std::vector<SurfaceRow> out;
    std::set<std::string> classPaths;
    for (const detail::ClassSlot& slot : d.classes) {
        // Slot() grows the vector up to the requested id, so entries in between can be blank, with
        // no tables to read.
        if (!slot.registered) continue;
        classPaths.insert(slot.fullName);
        DescribeClass(L, d, slot, out);
    }
    for (const auto& [path, names] : d.moduleMembers) {
        if (classPaths.count(path)) continue;  // its functions were read with the class
        // "Orv.Manifest" gives place "Orv" and owner "Manifest"; the empty path stands for the
        // globals, which have no place above them.
        const auto [place, owner] = path.empty() ? std::pair<std::string, std::string>{"", "_G"} : Split(path);
        const int top = lua_gettop(L);
        PushPath(L, path);
        for (const std::string& name : names) {
            if (!lua_istable(L, -1)) break;
            lua_pushlstring(L, name.data(), name.size());
            lua_rawget(L, -2);
            // The live value decides: a recorded name that now holds neither a function nor a
            // number gives no row.
            if (lua_isfunction(L, -1)) out.push_back({place, owner, name, FunctionKind(L, d, -1), false});
            else if (lua_type(L, -1) == LUA_TNUMBER) out.push_back({place, owner, name, "const", false});
            lua_pop(L, 1);
        }
        lua_settop(L, top);
    }
    // Sorting must come before std::unique, which merges only neighbours. Both compare place,
    // owner and member but not kind, so a name recorded twice ends as one row.
    std::sort(out.begin(), out.end(), [](const SurfaceRow& a, const SurfaceRow& b) {
        return std::tie(a.place, a.owner, a.member) < std::tie(b.place, b.owner, b.member);
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const SurfaceRow& a, const SurfaceRow& b) {
                              return a.place == b.place && a.owner == b.owner && a.member == b.member;
                          }),
              out.end());
    return out;
}

}  // namespace lua
