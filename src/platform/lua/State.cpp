/*
 * Owns one Lua state from creation to close and runs scripts in it. The constructor hooks the
 * state's allocator, so that Data() can get from a bare lua_State back to StateData, and then
 * installs the core tables. Script runs started here go through ProtectedCall, which turns Lua
 * errors into Error and counts call depth so that Close can refuse to run inside a call.
 * References dropped elsewhere are queued on the shared Anchor under its mutex, and the update
 * beats release them on the state's own stack. Start must run before the beats have script
 * functions to call.
 */
#include "lua/State.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua {

namespace detail {

// Defined in StartScript.cpp, generated from start.lua at build time.
extern const unsigned char kStartScript[];
extern const size_t kStartScriptSize;

namespace {

// Shared by all states in the process. The constructor increments before reading, so the first
// state gets generation 1 and no later state repeats an earlier number.
std::atomic<uint64_t> g_lastGeneration{0};

// Passes requests on to the allocator Lua came with, using that allocator's own ud. The wrapper
// exists for its ud slot, which carries the AllocShim that Data() reads back.
void* ShimAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* shim = static_cast<AllocShim*>(ud);
    return shim->alloc(shim->ud, ptr, osize, nsize);
}

void DefaultLog(LogLevel level, const std::string& text) {
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "%s\n", text.c_str());
}

// Message handler for lua_pcall: it runs before the stack unwinds, while the failing frames can
// still be listed.
int Traceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        if (!luaL_callmeta(L, 1, "__tostring") || !lua_isstring(L, -1)) return 1;  // error objects travel unchanged
        // The converted text takes the place of the error object at index 1, where the code below
        // reads the message.
        lua_replace(L, 1);
    }
    // A message that already carries a traceback (raised again by an outer native) keeps it.
    if (std::strstr(lua_tostring(L, 1), "\nstack traceback:")) return 1;
    // Level 1 starts the listing at the function that raised the error; level 0 would be this
    // handler.
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void InstallTraceback(lua_State* L, StateData& d) {
    lua_pushcfunction(L, &Traceback);
    d.traceback = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Weak-keyed: the registry reference keeps the value, the map must not.
void InstallRefMap(lua_State* L, StateData& d) { d.refOfValue = NewWeakTableRef(L, "k"); }


// print goes to the bridge's log. The text is built on the Lua side first (tostring may run
// script code), the native part only hands it over.
int PrintBody(lua_State* L) {
    const State* s = State::From(L);
    s->Log(LogLevel::Info, lua_tostring(L, -1));
    return 0;
}

// Works through the Lua API alone, with no C++ local that needs a destructor, because an error
// raised by tostring can leave this frame without returning. print(1, nil) hands over "1", a tab
// and "nil" as one string.
int Print(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');  // before the call: the buffer may push a piece
        lua_getglobal(L, "tostring");
        // Arguments are addressed from the bottom of the stack, since the buffer may keep pieces
        // above them.
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return Guarded<&PrintBody>(L);
}

void InstallPrint(lua_State* L) {
    lua_pushcfunction(L, &Print);
    lua_setglobal(L, "print");
}

void InstallCore(lua_State* L, StateData& d) {
    InstallTraceback(L, d);
    InstallRefMap(L, d);
    InstallObjects(L, d);
    InstallInt64(L, d);
    InstallArrays(L, d);
    InstallOpaques(L, d);
    InstallLoader(L, d);
    InstallPrint(L);
}

// Raw lookup of a dotted path from the globals; leaves the value (or nil) on the stack.
void PushPath(lua_State* L, const std::string& path) {
    // For "Orv.Manifest" the first pass replaces the globals with the value of "Orv", and the
    // second replaces that with its "Manifest" field. One value is on the stack at each step, so
    // callers pop exactly one. A step into something that is not a table ends with nil.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (start <= path.size()) {
        const size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, part.data(), part.size());
        // A raw read runs no __index handler, so a lookup from native code neither starts script
        // code nor triggers a lazy load.
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (dot == std::string::npos) return;
        start = dot + 1;
    }
}

// log(level, text) for the start script: 0 info, 1 warning, 2 error.
int StartScriptLogBody(lua_State* L) {
    const int level = static_cast<int>(lua_tointeger(L, 1));
    const char* text = lua_tostring(L, 2);
    if (!text) throw ArgError(2, "string expected, got " + std::string(luaL_typename(L, 2)));
    // Levels other than 0 and 1 count as errors, so 2 and 7 log alike. A level that is not a
    // number was read as 0 and logs as info.
    State::From(L)->Log(level == 0 ? LogLevel::Info : level == 1 ? LogLevel::Warning : LogLevel::Error, text);
    return 0;
}

// luaL_ref pops the field it stores, so the stack is left as it was. A missing field yields
// LUA_REFNIL.
int TakeRef(lua_State* L, int table, const char* field) {
    lua_getfield(L, table, field);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace

// The allocator belongs to the whole state, so this works from a coroutine's lua_State too. L must
// come from a State, because the cast relies on the shim its constructor installed.
StateData* Data(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<AllocShim*>(ud)->data;
}

// Touches no Lua stack, so handles may be dropped on other threads. Once the state is closed the
// number is discarded, as the registry it pointed into is gone.
void Anchor::QueueRelease(int ref) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!closed) pending.push_back(ref);
}

void PushTraceback(lua_State* L) { lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->traceback); }

std::string ErrorText(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    if (lua_isnil(L, idx)) return "(error object is nil)";
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

void ProtectedCall(lua_State* L, int nargs, int nresults) {
    // Absolute index of the function. With two arguments and a top of 5 it is 3; the handler is
    // inserted there and the function moves to 4. After an error the top goes back to 2, and after
    // success removing slot 3 leaves just the results.
    const int func = lua_gettop(L) - nargs;
    PushTraceback(L);
    lua_insert(L, func);
    const CallDepth depth(*Data(L));
    if (lua_pcall(L, nargs, nresults, func) != 0) {
        // Copied before the stack is cut, since the Lua string may be collected once it is off the
        // stack.
        std::string message = ErrorText(L, -1);
        lua_settop(L, func - 1);
        throw Error(message);
    }
    lua_remove(L, func);
}

void PushSharedFunction(lua_State* L, lua_CFunction fn) {
    StateData& d = *Data(L);
    auto it = d.sharedFunctions.find(fn);
    if (it != d.sharedFunctions.end()) return lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
    // lua_pushcfunction can make a new function value on each call, so the first one is kept in
    // the registry. luaL_ref pops the copy and the original stays as the result.
    lua_pushcfunction(L, fn);
    lua_pushvalue(L, -1);
    d.sharedFunctions.emplace(fn, luaL_ref(L, LUA_REGISTRYINDEX));
}

void ReleaseReference(StateData& d, int ref) {
    // The same value may have been wrapped again under this number after the release was queued. A
    // live cell then cancels the release, and an expired one is dropped.
    auto it = d.cells.find(ref);
    if (it != d.cells.end()) {
        if (!it->second.expired()) return;  // still held: never release a live reference
        d.cells.erase(it);
    }
    lua_State* L = d.L;
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.refOfValue);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    // A nil value has no map entry to clear, and nil is not allowed as a key in lua_rawset.
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, -1);
        lua_rawget(L, top + 1);
        const bool mapsHere = lua_tonumber(L, -1) == ref;  // a newer reference may own the value now
        lua_pop(L, 1);
        if (mapsHere) {
            lua_pushnil(L);
            lua_rawset(L, top + 1);
        }
    }
    lua_settop(L, top);
    // Comes last, because luaL_ref may hand the number out again from here on. A map entry still
    // naming it would then lead to a different value.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int NewWeakTableRef(lua_State* L, const char* mode) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

}  // namespace detail

State::State() : m_anchor(std::make_shared<detail::Anchor>()), m_data(std::make_unique<detail::StateData>()) {
    lua_State* L = luaL_newstate();
    if (!L) throw Error("cannot create a Lua state: out of memory");
    detail::StateData& d = *m_data;
    d.owner = this;
    d.L = L;
    d.anchor = m_anchor;
    d.logger = &detail::DefaultLog;
    d.shim.alloc = lua_getallocf(L, &d.shim.ud);
    d.shim.data = &d;
    // Must precede InstallCore, whose functions may look up StateData through Data().
    lua_setallocf(L, &detail::ShimAlloc, &d.shim);
    m_anchor->L = L;
    m_anchor->generation = ++detail::g_lastGeneration;
    try {
        luaL_openlibs(L);
        detail::InstallCore(L, d);
        lua_settop(L, 0);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the half-built state is closed
        // here.
        Close();
        throw;
    }
}

State::~State() {
    try {
        Close();
    } catch (const Error& e) {
        // Destroying the state from inside one of its own calls: the running script would
        // return into freed memory. Stop here rather than corrupt the process.
        std::fprintf(stderr, "lua::State destroyed inside one of its calls: %s\n", e.what());
        std::abort();
    }
}

// A second call finds no state and returns. The depth check comes before any change, so a refused
// close leaves the state open and usable.
void State::Close() {
    lua_State* L = m_anchor->L;
    if (!L) return;
    if (m_data->callDepth > 0) throw Error("a script runtime cannot close inside one of its own calls");
    {
        std::lock_guard<std::mutex> lock(m_anchor->mutex);
        m_anchor->closed = true;
        m_anchor->pending.clear();
    }
    // Forget the state before closing it: anything that runs during the close (collection
    // hooks dropping objects that hold references) sees a closed state.
    m_anchor->L = nullptr;
    m_data->L = nullptr;
    // StateData must outlive this call, because Lua frees its memory through the shim stored
    // there.
    lua_close(L);
    m_data->cells.clear();
    m_data->wrappers.clear();
    m_data->sharedFunctions.clear();
    m_data->classes.clear();
    m_data->started = false;
}

bool State::IsOpen() const { return m_anchor->L != nullptr; }
lua_State* State::L() const { return m_anchor->L; }
uint64_t State::Generation() const { return m_anchor->generation; }
State* State::From(lua_State* L) { return detail::Data(L)->owner; }

lua_State* State::LiveL() const {
    if (!m_anchor->L) throw ReleasedError();
    return m_anchor->L;
}

// An empty logger brings back the default, so Log has a function to call.
void State::SetLogger(Logger logger) { m_data->logger = logger ? std::move(logger) : Logger(&detail::DefaultLog); }

void State::Log(LogLevel level, const std::string& text) const { m_data->logger(level, text); }

void State::SetLoader(LoaderFn loader) { m_data->loader = std::move(loader); }

std::vector<std::string> State::TakeModulePath() {
    lua_State* L = LiveL();
    std::vector<std::string> patterns;
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return patterns;
    }
    lua_getfield(L, -1, "path");
    std::string path = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        // The last pattern has no ';' after it. Taking the end of the path makes start one past
        // its size, which ends the loop.
        if (end == std::string::npos) end = path.size();
        std::string pattern = path.substr(start, end - start);
        for (char& c : pattern)
            if (c == '\\') c = '/';
        if (!pattern.empty()) patterns.push_back(pattern);
        start = end + 1;
    }
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
    return patterns;
}

void State::DoString(const std::string& code, const std::string& chunkName) {
    lua_State* L = LiveL();
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
        std::string message = detail::ErrorText(L, -1);
        lua_settop(L, top);
        throw Error(message);
    }
    detail::ProtectedCall(L, 0, 0);
}

namespace detail {
int DoFileFunction(lua_State* L);  // Loader.cpp
}

void State::DoFile(const std::string& name) {
    lua_State* L = LiveL();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_data->originalDofile);
    lua_pushcclosure(L, &detail::DoFileFunction, 1);
    lua_pushlstring(L, name.data(), name.size());
    detail::ProtectedCall(L, 1, 0);
}

void State::Require(const std::string& module) {
    lua_State* L = LiveL();
    lua_getglobal(L, "require");
    lua_pushlstring(L, module.data(), module.size());
    detail::ProtectedCall(L, 1, 0);
}

void State::ResetStack() {
    if (lua_State* L = m_anchor->L) lua_settop(L, 0);
}

// Runs the start script once, passing it a table with the log function, and keeps references to
// the beat functions and value metatables from the table it returns. The started flag is set last,
// so a failed start can be tried again.
void State::Start() {
    lua_State* L = LiveL();
    if (m_data->started) return;
    const int top = lua_gettop(L);
    const char* code = reinterpret_cast<const char*>(detail::kStartScript);
    if (luaL_loadbuffer(L, code, detail::kStartScriptSize, "@lua/start.lua") != 0) {
        std::string message = detail::ErrorText(L, -1);
        lua_settop(L, top);
        throw Error(message);
    }
    lua_newtable(L);
    lua_pushcfunction(L, &detail::Guarded<&detail::StartScriptLogBody>);
    lua_setfield(L, -2, "log");
    detail::ProtectedCall(L, 1, 1);
    const int ret = lua_gettop(L);
    m_data->beatUpdate = detail::TakeRef(L, ret, "update");
    m_data->beatLate = detail::TakeRef(L, ret, "late");
    m_data->beatFixed = detail::TakeRef(L, ret, "fixed");
    // The order must match ValueKind, since k indexes valueMeta: Vector2 is 0 and Color is 4. Rect
    // is missing because it crosses as a plain table without a metatable.
    static const char* const kValueNames[] = {"Vector2", "Vector3", "Vector4", "Quaternion", "Color"};
    for (int k = 0; k < 5; ++k) m_data->valueMeta[k] = detail::TakeRef(L, ret, kValueNames[k]);
    lua_settop(L, top);
    m_data->started = true;
}

bool State::IsStarted() const { return IsOpen() && m_data->started; }

void State::RaiseBeat(int ref, int nargs, double a, double b, bool collect) {
    lua_State* L = LiveL();
    if (ref == LUA_NOREF) {
        if (collect) DrainReleases();
        return;
    }
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    // Both numbers were pushed, and this trims them to nargs: 2 keeps a and b, 1 keeps a, 0 drops
    // both.
    lua_settop(L, top + 1 + nargs);
    try {
        detail::ProtectedCall(L, nargs, 0);
    } catch (const Error&) {
        // Queued releases are drained after a failing beat too, or a script that fails each frame
        // would let the queue grow.
        if (collect) DrainReleases();
        throw;
    }
    if (collect) DrainReleases();
}

void State::RaiseUpdateBeat(double deltaTime, double unscaledDeltaTime) {
    RaiseBeat(m_data->beatUpdate, 2, deltaTime, unscaledDeltaTime, true);
}

void State::RaiseLateUpdateBeat() {
    RaiseBeat(m_data->beatLate, 0, 0, 0, true);
    if (lua_State* L = m_anchor->L) lua_gc(L, LUA_GCSTEP, 0);
}

// Leaves the queue alone; the update and late update beats drain it.
void State::RaiseFixedUpdateBeat(double fixedDeltaTime) { RaiseBeat(m_data->beatFixed, 1, fixedDeltaTime, 0, false); }

void State::DrainReleases() {
    if (!m_anchor->L) return;
    std::vector<int>& batch = m_data->drainBuffer;
    batch.clear();
    {
        std::lock_guard<std::mutex> lock(m_anchor->mutex);
        // The swap keeps the lock short and frees it before any Lua work. The queue receives the
        // emptied buffer in exchange, so its capacity is reused.
        batch.swap(m_anchor->pending);
    }
    for (int ref : batch) detail::ReleaseReference(*m_data, ref);
    batch.clear();
}

size_t State::PendingReleases() const {
    std::lock_guard<std::mutex> lock(m_anchor->mutex);
    return m_anchor->pending.size();
}

// A missing path and a value of another type both give an empty handle, with a warning if
// logMissing is set.
FunctionRef State::GetFunction(const std::string& path, bool logMissing) {
    lua_State* L = LiveL();
    detail::PushPath(L, path);
    FunctionRef ref;
    if (lua_isfunction(L, -1)) ref = FunctionRef(detail::CellFor(L, -1));
    else if (logMissing) Log(LogLevel::Warning, "script function '" + path + "' does not exist");
    lua_pop(L, 1);
    return ref;
}

TableRef State::GetTable(const std::string& path, bool logMissing) {
    lua_State* L = LiveL();
    detail::PushPath(L, path);
    TableRef ref;
    if (lua_istable(L, -1)) ref = TableRef(detail::CellFor(L, -1));
    else if (logMissing) Log(LogLevel::Warning, "script table '" + path + "' does not exist");
    lua_pop(L, 1);
    return ref;
}

TableRef State::NewTable() {
    lua_State* L = LiveL();
    lua_newtable(L);
    // The cell is made while the table is still on the stack, which until then is all that keeps
    // it from being collected.
    TableRef ref(detail::CellFor(L, -1));
    lua_pop(L, 1);
    return ref;
}

// The map holds weak pointers, so it does not keep wrappers alive. An entry whose wrapper has died
// is removed when it is looked up.
std::shared_ptr<void> State::FindWrapper(const CallbackKey& key) {
    auto it = m_data->wrappers.find(key);
    if (it == m_data->wrappers.end()) return nullptr;
    std::shared_ptr<void> wrapper = it->second.lock();
    if (!wrapper) m_data->wrappers.erase(it);
    return wrapper;
}

void State::StoreWrapper(const CallbackKey& key, const std::shared_ptr<void>& wrapper) {
    m_data->wrappers[key] = wrapper;
}

// Sweeps out dead entries whose keys are not looked up again.
void State::RefreshWrappers() {
    std::erase_if(m_data->wrappers, [](const auto& entry) { return entry.second.expired(); });
}

// Wrappers still in use elsewhere live on, but FindWrapper no longer finds them.
void State::ClearWrappers() { m_data->wrappers.clear(); }

}  // namespace lua
