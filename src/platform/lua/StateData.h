#pragma once
// Private to the bridge: what a state keeps beside its lua_State.
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/State.h"

namespace lua::detail {

// Carries the state's data through the allocator's user pointer, so that any thread of the
// state finds it with one call (lua_getallocf) instead of a registry lookup.
struct AllocShim {
    lua_Alloc alloc = nullptr;
    void* ud = nullptr;
    StateData* data = nullptr;
};

// A class in one state: its class table (also the metatable of its objects), its getters and
// setters tables, and the preload that registers it on first use.
struct ClassSlot {
    int table = LUA_NOREF;
    int getters = LUA_NOREF;
    int setters = LUA_NOREF;
    bool registered = false;
    std::string fullName;
    std::string preload;
};

struct CallbackKeyHash {
    size_t operator()(const CallbackKey& k) const {
        return std::hash<long long>()((static_cast<long long>(k.function) << 32) ^ (k.self * 2 + k.withSelf));
    }
};

struct StateData {
    State* owner = nullptr;
    lua_State* L = nullptr;
    std::shared_ptr<Anchor> anchor;
    AllocShim shim;

    int refOfValue = LUA_NOREF;   // weak keys: function or table -> its reference number
    int identity = LUA_NOREF;     // weak values: instance id or address -> script object
    int traceback = LUA_NOREF;    // the message handler of protected calls
    int originalDofile = LUA_NOREF;
    int lookupFactory = LUA_NOREF;  // makes the member lookup functions of a class
    int int64Meta = LUA_NOREF;
    int uint64Meta = LUA_NOREF;
    int arrayMeta = LUA_NOREF;
    int memberKinds = LUA_NOREF;  // weak keys: registered function -> its MemberKind
    int opaqueMeta = LUA_NOREF;
    int opaqueIdentity = LUA_NOREF;  // type -> (weak values: address -> opaque value)
    int valueMeta[static_cast<int>(ValueKind::Count)];
    int beatUpdate = LUA_NOREF;
    int beatLate = LUA_NOREF;
    int beatFixed = LUA_NOREF;
    bool started = false;
    int callDepth = 0;  // protected calls from C++ into the state that are still running

    std::unordered_map<int, std::weak_ptr<RefCell>> cells;
    std::unordered_map<lua_CFunction, int> sharedFunctions;  // one function value per metamethod
    std::vector<ClassSlot> classes;
    std::unordered_map<const TypeInfo*, std::string> opaqueNames;
    std::unordered_map<std::string, std::vector<std::string>> moduleMembers;  // module path -> names
    std::unordered_map<CallbackKey, std::weak_ptr<void>, CallbackKeyHash> wrappers;
    std::vector<int> drainBuffer;
    LoaderFn loader;
    Logger logger;

    StateData() {
        for (int& r : valueMeta) r = LUA_NOREF;
    }
    ClassSlot& Slot(uint32_t id) {
        if (id >= classes.size()) classes.resize(id + 1);
        return classes[id];
    }
};

StateData* Data(lua_State* L);

// Counts a call from C++ into the state for as long as it runs, so that the state refuses to
// close under a running script.
struct CallDepth {
    explicit CallDepth(StateData& d) : data(d) { ++data.callDepth; }
    ~CallDepth() { --data.callDepth; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;
    StateData& data;
};

// Setup steps run once by the State constructor.
// A new registry-held table with a weak mode ("k" or "v"); returns its reference.
int NewWeakTableRef(lua_State* L, const char* mode);
void InstallObjects(lua_State* L, StateData& d);
void InstallInt64(lua_State* L, StateData& d);
void InstallArrays(lua_State* L, StateData& d);
void InstallOpaques(lua_State* L, StateData& d);
void InstallLoader(lua_State* L, StateData& d);

// Protected calls: the message handler, and the error text left by a failed call.
void PushTraceback(lua_State* L);
std::string ErrorText(lua_State* L, int idx);
// Calls the function below `nargs` arguments with the message handler; on failure restores the
// stack to below the function and throws lua::Error. Results (nresults) are left on success.
void ProtectedCall(lua_State* L, int nargs, int nresults);

// The same function value for one native function every time (metamethods must be the same
// value in two classes for the runtime to compare objects of both).
void PushSharedFunction(lua_State* L, lua_CFunction fn);

// Releases one queued reference.
void ReleaseReference(StateData& d, int ref);

}  // namespace lua::detail

namespace lua::detail {

// The shared entries every class table gets (Objects.cpp).
int ObjectGc(lua_State* L);
int ObjectToString(lua_State* L);
int EngineEquals(lua_State* L);
// Opens the preload registered for a class that is pushed before a script used it.
bool OpenClassPreload(lua_State* L, StateData& d, const TypeInfo& type);

}  // namespace lua::detail
