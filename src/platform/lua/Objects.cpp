// Script objects: the identity cache, pushing with the most derived registered class, and the
// entries every class table shares (collection hook, text form, engine equality).
#include <new>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua::detail {

namespace {

void PushKey(lua_State* L, const PushRequest& r) {
    if (r.engine) lua_pushnumber(L, static_cast<lua_Number>(r.engine->GetInstanceID()));
    else lua_pushlightuserdata(L, r.mostDerived);
}

bool IsRegistered(lua_State* L, StateData& d, const TypeInfo& type) {
    ClassSlot& slot = d.Slot(type.id);
    if (!slot.registered && !slot.preload.empty()) OpenClassPreload(L, d, type);
    return d.Slot(type.id).registered;
}

struct Resolved {
    const TypeInfo* type = nullptr;
    void* ptr = nullptr;
};

// The first registered class walking up from `type`, with the pointer adjusted to it.
Resolved FirstRegistered(lua_State* L, StateData& d, const TypeInfo* type, void* ptr) {
    for (; type; type = type->base) {
        if (IsRegistered(L, d, *type)) return {type, ptr};
        if (!type->toBase) break;
        ptr = type->toBase(ptr);
    }
    return {};
}

// The object's most derived class registered in this state: its dynamic class when that is
// bound, else the static class or the nearest registered base of either.
Resolved Resolve(lua_State* L, StateData& d, const PushRequest& r) {
    if (r.dynamicType && *r.dynamicType != *r.type->cppType) {
        if (const TypeInfo* dyn = FindDynamicType(*r.dynamicType)) {
            Resolved found = FirstRegistered(L, d, dyn, r.mostDerived);
            if (found.type) return found;
        }
    }
    Resolved found = FirstRegistered(L, d, r.type, r.ptr);
    if (!found.type) throw Error("no script class is registered for " + Demangle(*r.type->cppType));
    return found;
}

bool IsSubclass(const TypeInfo* type, const TypeInfo* base) {
    for (; type; type = type->base)
        if (type == base) return true;
    return false;
}

void SetClassMetatable(lua_State* L, StateData& d, const TypeInfo& type, int idx) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.Slot(type.id).table);
    lua_setmetatable(L, idx < 0 ? idx - 1 : idx);
}

// A cached object first pushed through a base class that was all this state knew then.
void UpgradeIfDerived(lua_State* L, StateData& d, ObjectBox* box, const PushRequest& r) {
    if (box->type->cppType == r.dynamicType || *box->type->cppType == *r.dynamicType) return;
    Resolved found = Resolve(L, d, r);
    if (found.type == box->type || !IsSubclass(found.type, box->type)) return;
    box->type = found.type;
    box->ptr = found.ptr;
    SetClassMetatable(L, d, *found.type, -1);
}

void NewBox(lua_State* L, StateData& d, const PushRequest& r, const Resolved& cls) {
    void* mem = lua_newuserdata(L, sizeof(ObjectBox));
    new (mem) ObjectBox{{kBoxMagic, BoxKind::Object}, cls.type, cls.ptr, r.engine, r.makeHold(r.holder)};
    SetClassMetatable(L, d, *cls.type, -1);
}

const engine::Object* EngineOperand(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    const ObjectBox* box = ToObjectBox(L, idx);
    if (!box) ThrowTypeError(L, idx, "engine object");
    if (!box->ptr) return nullptr;
    if (!box->engine) ThrowTypeError(L, idx, "engine object");
    return box->engine;
}

int ObjectToStringBody(lua_State* L) {
    const ObjectBox* box = ToObjectBox(L, 1);
    if (!box || IsNullObject(box)) {
        lua_pushnil(L);
        return 1;
    }
    const std::string text = box->type->toText ? box->type->toText(box->ptr) : ClassName(L, *box->type);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int EngineEqualsBody(lua_State* L) {
    const int n = lua_gettop(L);
    if (n != 2) throw Error("no overload for method takes '" + std::to_string(n) + "' arguments");
    lua_pushboolean(L, engine::ObjectEquals(EngineOperand(L, 1), EngineOperand(L, 2)) ? 1 : 0);
    return 1;
}

}  // namespace

// Weak-valued: the identity cache must not keep script objects alive.
void InstallObjects(lua_State* L, StateData& d) { d.identity = NewWeakTableRef(L, "v"); }

void PushObject(lua_State* L, const PushRequest& r) {
    StateData& d = *Data(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.identity);
    PushKey(L, r);
    lua_rawget(L, -2);
    // Only the bridge writes this table, so a hit is one of our boxes.
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1)); box && box->ptr) {
        if (box->type != r.type && r.dynamicType) UpgradeIfDerived(L, d, box, r);
        lua_replace(L, -2);
        return;
    }
    lua_pop(L, 1);
    NewBox(L, d, r, Resolve(L, d, r));
    PushKey(L, r);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_replace(L, -2);
}

std::string ClassName(lua_State* L, const TypeInfo& type) {
    StateData& d = *Data(L);
    if (type.id < d.classes.size() && d.classes[type.id].registered) return d.classes[type.id].fullName;
    return Demangle(*type.cppType);
}

void* Upcast(const ObjectBox* box, const TypeInfo& target) {
    void* p = box->ptr;
    for (const TypeInfo* t = box->type; t; t = t->base) {
        if (t == &target) return p;
        if (!t->toBase) break;
        p = t->toBase(p);
    }
    // The engine's object root is every engine object's base, bound or not, so that members
    // declared on it (name, instance id) can be bound on any engine class.
    if (box->engine && &target == &TypeOf<engine::Object>()) return const_cast<engine::Object*>(box->engine);
    return nullptr;
}

void ThrowNotPushable(const TypeInfo& type) {
    throw Error("cannot push a " + Demangle(*type.cppType) + " that is not owned by a shared pointer");
}

// Empties the box rather than destroying it, so that a script calling the hook by hand leaves a
// box that reads as nil instead of one pointing at a freed object.
int ObjectGc(lua_State* L) {
    if (ObjectBox* box = ToObjectBox(L, 1)) {
        box->ptr = nullptr;
        box->engine = nullptr;
        box->hold.reset();
    }
    return 0;
}

int ObjectToString(lua_State* L) { return Guarded<&ObjectToStringBody>(L); }
int EngineEquals(lua_State* L) { return Guarded<&EngineEqualsBody>(L); }

bool OpenClassPreload(lua_State* L, StateData& d, const TypeInfo& type) {
    const std::string name = d.Slot(type.id).preload;
    d.Slot(type.id).preload.clear();  // one attempt: a failing opener is not retried on every push
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_getfield(L, -1, name.c_str());
    lua_remove(L, -2);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushlstring(L, name.data(), name.size());
    ProtectedCall(L, 1, 0);
    return true;
}

}  // namespace lua::detail
