/*
 * Builds the script-side tables for modules, classes and their members. Each open level keeps its
 * table on the Lua stack with a matching entry in m_levels, so begin and end calls must nest, and
 * functions and module constants go into the table on top. Class variables and constants go
 * instead into getter and setter tables found through the class slot, which the Lua lookup
 * functions walk up the base chain. Preloaded classes wait as openers in package.preload until a
 * require or a first access through their module runs RunPreload, which registers them with a
 * Registrar of its own.
 */
#include "lua/Registrar.h"

#include "lua/State.h"
#include "lua/StateData.h"

namespace lua {

namespace detail {

namespace {


// Member lookup, written in Lua so that the JIT compiles it into the script's own traces (a
// method call on an object is then a table lookup, not a native call). Given a class's table C,
// its getters G and setters S, it makes the two metamethods:
//   index(obj, key): C's raw fields (functions, nested tables), then G: a getter function is
//     called with obj, false marks a write-only variable, any other value is a constant; then
//     the base class through G[1] (its C) and G[2] (its G). G[3] is the full class name.
//   newindex(obj, key, value): S: a setter function, or false for a read-only variable or
//     constant; then the base through S[1]; S[2] is the full class name. A class table takes new
//     fields; an object has no fields of its own.
// Objects and class tables share both (the class table's own metatable holds them too).
constexpr const char kLookupFactory[] = R"(
local rawget, rawset, type, error, tostring, format = rawget, rawset, type, error, tostring, string.format
local function text(v) if type(v) == "string" then return v end return tostring(v) end
return function(C, G, S)
  local function index(obj, key)
    local c, g = C, G
    local named = type(key) == "string"
    repeat
      local v = rawget(c, key)
      if v ~= nil then return v end
      if named then
        v = rawget(g, key)
        if v ~= nil then
          if type(v) == "function" then return v(obj) end
          if v == false then error(format("variable %s.%s is write-only", text(rawget(g, 3)), key), 2) end
          return v
        end
      end
      c, g = rawget(g, 1), rawget(g, 2)
    until c == nil
    return nil
  end
  local function newindex(obj, key, value)
    if type(key) == "string" then
      local s = S
      repeat
        local f = rawget(s, key)
        if f ~= nil then
          if f == false then error(format("variable %s.%s is read-only", text(rawget(s, 2)), key), 2) end
          f(obj, value)
          return
        end
        s = rawget(s, 1)
      until s == nil
    end
    if type(obj) == "table" then
      rawset(obj, key, value)
      return
    end
    error(format("attempt to set unknown member '%s' of %s", text(key), text(rawget(S, 2))), 2)
  end
  return index, newindex
end
)";

// Compiled on first use and then kept by reference, so classes in a state share one factory and
// each gets its own pair of closures from it.
void PushLookupFactory(lua_State* L, StateData& d) {
    if (d.lookupFactory == LUA_NOREF) {
        if (luaL_loadbuffer(L, kLookupFactory, sizeof kLookupFactory - 1, "=lua/lookup") != 0) {
            std::string message = ErrorText(L, -1);
            lua_pop(L, 1);
            throw Error(message);
        }
        // Running the chunk doesn't make any lookup functions yet; it returns the inner function
        // that takes C, G and S.
        ProtectedCall(L, 0, 1);
        d.lookupFactory = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.lookupFactory);
}

// The module's __index for lazy preloads. Upvalues: module path, package.preload,
// package.loaded.
int LazyIndex(lua_State* L) {
    // Preload names are strings, so another kind of key can't match one and reads as nil.
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    lua_settop(L, 2);
    // Builds the full name at index 3: module path "Orv" and key "TimeEvent" give "Orv.TimeEvent".
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushliteral(L, ".");
    lua_pushvalue(L, 2);
    lua_concat(L, 3);
    lua_pushvalue(L, 3);
    lua_rawget(L, lua_upvalueindex(2));
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushvalue(L, 3);
    lua_call(L, 1, 1);
    // Recorded as loaded, as require would do, so that a later require of the same name doesn't
    // run the opener again.
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, 3);
        lua_pushvalue(L, -2);
        lua_rawset(L, lua_upvalueindex(3));
    }
    // The answer comes from the module table, where the opener's registration put it, and not from
    // the opener's result. The read is raw because a normal one would enter this function again if
    // the key is still absent.
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    return 1;
}

// t[name] = value on top, without metamethods.
void RawSetField(lua_State* L, int t, const char* name) {
    // Resolved while the value is still on top, before the name is pushed: with top 5, -2 means
    // slot 4. The insert then puts the name below the value, the order rawset takes.
    if (t < 0) t = lua_gettop(L) + 1 + t;
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, t);
}

// An empty path stands for the globals, so a top-level name gets no leading dot.
std::string Join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }

// Makes the class table, its getters and setters tables and their lookup functions.
void NewClassTables(lua_State* L, StateData& d, ClassSlot& slot) {
    lua_newtable(L);  // C
    lua_newtable(L);  // G
    lua_newtable(L);  // S
    const int c = lua_gettop(L) - 2, g = c + 1, s = c + 2;
    PushLookupFactory(L, d);
    lua_pushvalue(L, c);
    lua_pushvalue(L, g);
    lua_pushvalue(L, s);
    // The call consumes the factory and its three arguments and leaves the two lookup functions
    // right above S, at s + 1 and s + 2.
    ProtectedCall(L, 3, 2);
    const int index = s + 1, newindex = s + 2;
    // C is the metatable of the objects, so these two entries serve access through an object.
    // Access through C itself needs the separate metatable made below.
    lua_pushvalue(L, index);
    RawSetField(L, c, "__index");
    lua_pushvalue(L, newindex);
    RawSetField(L, c, "__newindex");
    lua_newtable(L);  // the class table's own metatable: statics and base members
    lua_pushvalue(L, index);
    RawSetField(L, -2, "__index");
    lua_pushvalue(L, newindex);
    RawSetField(L, -2, "__newindex");
    lua_setmetatable(L, c);
    // Leaves just C, G and S. Each luaL_ref pops the top value, so the references must be taken in
    // the reverse order: setters, getters, then the class table.
    lua_settop(L, s);
    slot.setters = luaL_ref(L, LUA_REGISTRYINDEX);
    slot.getters = luaL_ref(L, LUA_REGISTRYINDEX);
    slot.table = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Makes the tables only once. A base or an extended class can therefore be used before its own
// registration, which later fills these same tables and keeps existing links good.
ClassSlot& EnsureClass(lua_State* L, StateData& d, const TypeInfo& type) {
    if (d.Slot(type.id).table == LUA_NOREF) NewClassTables(L, d, d.Slot(type.id));
    return d.Slot(type.id);
}

void SetLink(lua_State* L, int tableRef, int key, int valueRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    // Writing nil also clears a link from an earlier registration; a nil link is what ends the
    // walk in the lookup functions.
    if (valueRef == LUA_NOREF) lua_pushnil(L);
    else lua_rawgeti(L, LUA_REGISTRYINDEX, valueRef);
    lua_rawseti(L, -2, key);
    lua_pop(L, 1);
}

void SetName(lua_State* L, int tableRef, int key, const std::string& name) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, key);
    lua_pop(L, 1);
}

void LinkBase(lua_State* L, StateData& d, const TypeInfo& type, const TypeInfo* base) {
    int baseTable = LUA_NOREF, baseGetters = LUA_NOREF, baseSetters = LUA_NOREF;
    if (base) {
        // The base may not be registered yet. Its empty tables are made here, and members added to
        // them later are found through the links.
        const ClassSlot& b = EnsureClass(L, d, *base);
        baseTable = b.table;
        baseGetters = b.getters;
        baseSetters = b.setters;
    }
    const ClassSlot& slot = d.Slot(type.id);
    SetLink(L, slot.getters, 1, baseTable);
    SetLink(L, slot.getters, 2, baseGetters);
    SetLink(L, slot.setters, 1, baseSetters);
}

// The entries every class gets; a binding's own __tostring or __eq registered after replaces them.
void SetSharedEntries(lua_State* L, const TypeInfo& type) {
    // Lua looks for metamethods with a raw read of the object's own metatable, so entries in a
    // base class's table would not be found and each class needs its own.
    PushSharedFunction(L, &ObjectGc);
    RawSetField(L, -2, "__gc");
    PushSharedFunction(L, &ObjectToString);
    RawSetField(L, -2, "__tostring");
    if (type.toEngine) {
        PushSharedFunction(L, &EngineEquals);
        RawSetField(L, -2, "__eq");
    }
}

// Stores the class table (on top) in the container under `name`. A plain table already there
// (a module opened before its class) is merged into the class table.
void PlaceClass(lua_State* L, int container, const std::string& name) {
    const int cls = lua_gettop(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, container);
    // The rawequal test skips a class registered again under the same name, whose own table is
    // already there.
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, cls)) {
        const int old = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, old)) {
            // lua_next needs the key to stay on the stack, so a copy of it is stored with the
            // value. On a clash the old table's entry replaces the one in the class table.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, cls);
        }
    }
    lua_pop(L, 1);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, cls);
    lua_rawset(L, container);
}

// Leaves the table at `path` (dotted, from the globals) on the stack, making missing levels.
void PushModuleTable(lua_State* L, const std::string& path) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    // For "A.B" the parts start at 0 and 2, and the next start, 4, is past the length 3 and ends
    // the loop. An empty path skips the loop and leaves the globals table.
    while (!path.empty() && start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        const std::string part = path.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            throw Error("cannot open module '" + path + "': '" + part + "' holds a " + luaL_typename(L, -1));
        }
        // Drops the parent, so that however deep the path, one table is left for the caller.
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void InstallLazyIndex(lua_State* L, const std::string& modulePath, int preload, int loaded) {
    PushModuleTable(L, modulePath);
    // This also covers a second preload in the same module: the hook builds the full name from the
    // key at lookup time, so one hook serves all names under that path.
    if (lua_getmetatable(L, -1)) {
        lua_pop(L, 2);  // already has one (a class table serving as module): require still works
        return;
    }
    lua_newtable(L);
    lua_pushlstring(L, modulePath.data(), modulePath.size());
    lua_pushvalue(L, preload);
    lua_pushvalue(L, loaded);
    lua_pushcclosure(L, &LazyIndex, 3);
    RawSetField(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

// "A.B" gives "A" and "B"; an empty path gives no parts, unlike a plain split that would give one
// empty part.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (!path.empty() && start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        parts.push_back(path.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

}  // namespace

int RunPreload(lua_State* L, void (*reg)(Registrar&), const TypeInfo* type) {
    // The opener's first upvalue is the dotted name that AddPreload bound to it.
    const char* dotted = lua_tostring(L, lua_upvalueindex(1));
    if (!dotted) throw Error("preload opener without its name");
    const std::string name = dotted;
    const size_t dot = name.rfind('.');
    const std::vector<std::string> modules = SplitPath(dot == std::string::npos ? "" : name.substr(0, dot));
    StateData& d = *Data(L);
    // A class that was registered directly in the meantime is not registered twice; its table is
    // simply returned.
    if (!type || !d.Slot(type->id).registered) {
        Registrar r(L);
        r.BeginModule();
        for (const std::string& m : modules) r.BeginModule(m);
        reg(r);
        // One more end than there are named modules, for the globals level opened first:
        // "Orv.Time.Event" opens the globals, "Orv" and "Time", so three ends.
        for (size_t i = 0; i <= modules.size(); ++i) r.EndModule();
    }
    if (type) {
        d.Slot(type->id).preload.clear();
        // Pushed only after the Registrar's scope has closed, since its destructor cuts the stack
        // back and would drop the result.
        lua_rawgeti(L, LUA_REGISTRYINDEX, d.Slot(type->id).table);
        return 1;
    }
    PushModuleTable(L, dot == std::string::npos ? "" : name.substr(0, dot));
    const std::string cls = name.substr(dot == std::string::npos ? 0 : dot + 1);
    lua_pushlstring(L, cls.data(), cls.size());
    lua_rawget(L, -2);  // raw: the module's lazy lookup would run this opener again
    return 1;
}

}  // namespace detail

// A closed state is refused here, before the other constructor uses the pointer.
Registrar::Registrar(State& state) : Registrar(state.L() ? state.L() : throw ReleasedError()) {}

Registrar::Registrar(lua_State* L) : m_L(L), m_data(detail::Data(L)), m_baseTop(lua_gettop(L)) {}

// Also removes the tables of levels still open, for example when a registration threw halfway.
Registrar::~Registrar() { lua_settop(m_L, m_baseTop); }

const std::string& Registrar::CurrentPath() const {
    static const std::string kGlobal;
    return m_levels.empty() ? kGlobal : m_levels.back().path;
}

Registrar::Level& Registrar::Current(const char* what) {
    if (m_levels.empty()) throw Error(std::string(what) + " while no module is open");
    return m_levels.back();
}

void Registrar::PushLevel(Kind kind, const std::string& path, uint32_t classId) {
    m_levels.push_back(Level{kind, path, classId});
}

void Registrar::EndLevel(Kind kind, const char* what) {
    // The kind must match the innermost level, so a class can't be closed as a module. Each level
    // owns exactly one stack slot, which is why one pop is enough.
    if (m_levels.empty() || m_levels.back().kind != kind) throw Error(std::string(what) + " without its begin");
    m_levels.pop_back();
    lua_pop(m_L, 1);
}

void Registrar::BeginModule(const std::string& name) {
    if (name.empty()) {
        lua_pushvalue(m_L, LUA_GLOBALSINDEX);
        return PushLevel(Kind::Module, "", 0);
    }
    // Works on a copy of the parent, so that the parent's own slot stays in place for its level.
    if (m_levels.empty()) lua_pushvalue(m_L, LUA_GLOBALSINDEX);
    else lua_pushvalue(m_L, -1);
    const int container = lua_gettop(m_L);
    const std::string path = detail::Join(CurrentPath(), name);
    lua_pushlstring(m_L, name.data(), name.size());
    // Read raw so that opening a module doesn't trigger the parent's lazy lookup and run an
    // opener.
    lua_rawget(m_L, container);
    if (lua_isnil(m_L, -1)) {
        lua_pop(m_L, 1);
        lua_newtable(m_L);
        lua_pushlstring(m_L, name.data(), name.size());
        lua_pushvalue(m_L, -2);
        lua_rawset(m_L, container);
    } else if (!lua_istable(m_L, -1)) {
        const std::string held = luaL_typename(m_L, -1);
        // Back to the height before the call, so the levels already open still match the stack.
        lua_settop(m_L, container - 1);
        throw Error("cannot open module '" + path + "': the name holds a " + held);
    }
    lua_remove(m_L, container);
    PushLevel(Kind::Module, path, 0);
}

void Registrar::EndModule() { EndLevel(Kind::Module, "module end"); }

void Registrar::BeginClassImpl(const TypeInfo& type, const TypeInfo* base, const std::string& name) {
    // Called for its check only: the class is placed in the table of the open level, so there has
    // to be one.
    Current("class registration");
    const int container = lua_gettop(m_L);
    const std::string path = detail::Join(CurrentPath(), name);
    detail::EnsureClass(m_L, *m_data, type);
    detail::LinkBase(m_L, *m_data, type, base);
    detail::ClassSlot& slot = m_data->Slot(type.id);
    slot.fullName = path;
    slot.registered = true;
    slot.preload.clear();
    detail::SetName(m_L, slot.getters, 3, path);
    detail::SetName(m_L, slot.setters, 2, path);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, slot.table);
    detail::SetSharedEntries(m_L, type);
    // The class table stays on top afterwards and becomes this level's slot, where the member
    // functions are then stored.
    detail::PlaceClass(m_L, container, name);
    PushLevel(Kind::Class, path, type.id);
}

void Registrar::ExtendClassImpl(const TypeInfo& type) {
    const detail::ClassSlot& slot = detail::EnsureClass(m_L, *m_data, type);
    // A class not registered yet has no script path, so its C++ name serves for the level. The
    // class is neither marked as registered nor placed in a module here.
    const std::string path = slot.registered ? slot.fullName : detail::Demangle(*type.cppType);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, slot.table);
    PushLevel(Kind::Class, path, type.id);
}

void Registrar::EndClass() { EndLevel(Kind::Class, "class end"); }

void Registrar::BeginStaticLib(const std::string& name) {
    BeginModule(name);
    // Relabelled after opening, so that only EndStaticLib can close it, though the table is made
    // just as for a module.
    m_levels.back().kind = Kind::StaticLib;
}

void Registrar::EndStaticLib() { EndLevel(Kind::StaticLib, "static library end"); }

void Registrar::RegFunction(const std::string& name, lua_CFunction fn, MemberKind kind) {
    const Level& level = Current("function registration");
    if (!fn) throw Error("function registration of '" + name + "' without a function");
    // True when the name starts with two underscores. Such metamethods are pushed without a name;
    // other functions carry their full path as upvalue 1, "Orv.Beat" for "Beat" in "Orv".
    const bool meta = name.rfind("__", 0) == 0;
    if (meta && kind == MemberKind::Unknown) kind = MemberKind::Instance;
    lua_pushlstring(m_L, name.data(), name.size());
    if (meta) {
        detail::PushSharedFunction(m_L, fn);
    } else {
        const std::string full = detail::Join(level.path, name);
        lua_pushlstring(m_L, full.data(), full.size());
        lua_pushcclosure(m_L, fn, 1);
    }
    // Has to come before the rawset, which takes the function off the stack.
    NoteKind(kind);
    lua_rawset(m_L, -3);
    if (level.kind != Kind::Class) NoteModuleMember(name);
}

// Records the kind of the function on top of the stack (kept there).
void Registrar::NoteKind(MemberKind kind) {
    // Keyed weakly by the function itself, so the record doesn't keep a replaced function alive.
    if (m_data->memberKinds == LUA_NOREF) m_data->memberKinds = detail::NewWeakTableRef(m_L, "k");
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_data->memberKinds);
    lua_pushvalue(m_L, -2);
    lua_pushinteger(m_L, static_cast<lua_Integer>(kind));
    lua_rawset(m_L, -3);
    lua_pop(m_L, 1);
}

// Functions and constants of plain modules and static libraries have no class slot to be found
// through; the surface walk reads them by these names.
void Registrar::NoteModuleMember(const std::string& name) {
    auto& members = m_data->moduleMembers[CurrentPath()];
    // A name registered again is kept once, at its first position.
    for (const std::string& known : members)
        if (known == name) return;
    members.push_back(name);
}

void Registrar::RegVar(const std::string& name, lua_CFunction getter, lua_CFunction setter) {
    const Level& level = Current("variable registration");
    if (level.kind != Kind::Class) throw Error("variable '" + name + "' registered outside a class");
    const detail::ClassSlot& slot = m_data->Slot(level.classId);
    const struct {
        int table;
        lua_CFunction fn;
    } parts[] = {{slot.getters, getter}, {slot.setters, setter}};
    for (const auto& part : parts) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, part.table);
        lua_pushlstring(m_L, name.data(), name.size());
        // A missing accessor is stored as false, not left out. The lookup then stops and reports
        // the variable as write-only or read-only; nil would send it on to the base class.
        if (part.fn) {
            lua_pushlstring(m_L, name.data(), name.size());
            lua_pushcclosure(m_L, part.fn, 1);
        } else {
            lua_pushboolean(m_L, 0);
        }
        lua_rawset(m_L, -3);
        lua_pop(m_L, 1);
    }
}

void Registrar::RegConstant(const std::string& name, double value) {
    const Level& level = Current("constant registration");
    // In a module or static library a constant is an ordinary field of the table on top.
    if (level.kind != Kind::Class) {
        lua_pushlstring(m_L, name.data(), name.size());
        lua_pushnumber(m_L, value);
        lua_rawset(m_L, -3);
        NoteModuleMember(name);
        return;
    }
    const detail::ClassSlot& slot = m_data->Slot(level.classId);
    // A class constant puts its number in the getters and false in the setters, so reading gives
    // the value and assigning raises the read-only error.
    for (int table : {slot.getters, slot.setters}) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, table);
        lua_pushlstring(m_L, name.data(), name.size());
        if (table == slot.getters) lua_pushnumber(m_L, value);
        else lua_pushboolean(m_L, 0);
        lua_rawset(m_L, -3);
        lua_pop(m_L, 1);
    }
}

// Nothing to open or close: each AddPreload call is complete in itself.
void Registrar::BeginPreload() {}
void Registrar::EndPreload() {}

void Registrar::AddPreload(const std::string& dottedName, lua_CFunction opener, const TypeInfo* type) {
    const int top = lua_gettop(m_L);
    lua_getglobal(m_L, "package");
    if (!lua_istable(m_L, -1)) throw Error("preload of '" + dottedName + "' without the package library");
    const int package = lua_gettop(m_L);
    lua_getfield(m_L, package, "preload");
    lua_getfield(m_L, package, "loaded");
    const int preload = package + 1, loaded = package + 2;
    lua_pushlstring(m_L, dottedName.data(), dottedName.size());
    lua_rawget(m_L, preload);
    // The first opener under a name stays, including one that a script put there.
    const bool known = !lua_isnil(m_L, -1);
    lua_pop(m_L, 1);
    if (!known) {
        lua_pushlstring(m_L, dottedName.data(), dottedName.size());
        lua_pushlstring(m_L, dottedName.data(), dottedName.size());
        lua_pushcclosure(m_L, opener, 1);
        lua_rawset(m_L, preload);
        // Noted only while the class is unregistered; registering it clears the name again.
        if (type && !m_data->Slot(type->id).registered) m_data->Slot(type->id).preload = dottedName;
        const size_t dot = dottedName.rfind('.');
        // "Orv.Time.Event" hooks the table "Orv.Time". A name without a dot has no module to hook
        // and is reached through require alone.
        if (dot != std::string::npos) detail::InstallLazyIndex(m_L, dottedName.substr(0, dot), preload, loaded);
    }
    lua_settop(m_L, top);
}

}  // namespace lua
