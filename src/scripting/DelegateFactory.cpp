/*
 * Keeps one process-wide table from callback type to type-erased operations and answers requests
 * whose callback type is known only at run time. Init fills the table through Register. Creation
 * then looks a type up by its index, while removal picks the operations by the dynamic type of the
 * callback in hand. The removal calls by function share one entry search and differ only in the
 * predicate they pass to it. Until the table is filled, lookups find nothing and creation throws.
 */
#include "DelegateFactory.h"

#include "assets/AssetCallbackTypes.h"
#include "lua/Bind.h"
#include "scripting/FrameworkCallbackTypes.h"
#include "scripting/PlatformCallbackTypes.h"

namespace Orv {

namespace {

using Callback = DelegateFactory::Callback;

// The search passes ctx through untouched, so it must point at a lua::FunctionRef; SameWrapper
// expects a ScriptWrapperBase there instead.
bool HoldsFunction(const ScriptWrapperBase& w, const void* ctx) {
    return w.func == *static_cast<const lua::FunctionRef*>(ctx);
}
bool HoldsFunctionWithoutTable(const ScriptWrapperBase& w, const void* ctx) {
    return HoldsFunction(w, ctx) && !w.self;
}
bool SameWrapper(const ScriptWrapperBase& w, const void* ctx) { return w.SameAs(*static_cast<const ScriptWrapperBase*>(ctx)); }

}  // namespace

bool IsCallbackTypeRegistered(std::type_index t) { return DelegateFactory::IsRegistered(t); }

// The map is built on the first call, so use does not depend on the order in which static objects
// of different source files are initialised.
std::unordered_map<std::type_index, DelegateFactory::TypeOps>& DelegateFactory::Table() {
    static std::unordered_map<std::type_index, TypeOps> dict;
    return dict;
}

const DelegateFactory::TypeOps* DelegateFactory::Find(std::type_index t) {
    auto it = Table().find(t);
    return it == Table().end() ? nullptr : &it->second;
}

// The lookup key is the type of the object behind cb, not the declared base type, so cb must not
// be null.
const DelegateFactory::TypeOps& DelegateFactory::OpsOf(const Callback& cb) {
    const auto* ops = Find(std::type_index(typeid(*cb)));
    if (!ops) throw lua::Error(std::string("Delegate ") + cb->TypeName() + " not register");
    return *ops;
}

void DelegateFactory::Init() { Register(); }

void detail::ThrowConstructorArgument(lua_State* L, int idx, const char* expected) {
    lua::detail::ThrowTypeError(L, idx, expected);
}

void DelegateFactory::Register() {
    // Clearing destroys the old records, so a pointer obtained from Find must not be kept across
    // this call.
    Table().clear();
// Only Type is used from each list row. A type listed twice just overwrites its own record, as the
// table is keyed by type.
#define ORV_REGISTER_CALLBACK(Type, Owner, Name) RegisterType<Type>();
    ORV_FRAMEWORK_CALLBACK_TYPES(ORV_REGISTER_CALLBACK)
    ORV_PLATFORM_CALLBACK_TYPES(ORV_REGISTER_CALLBACK)
    ORV_ASSET_CALLBACK_TYPES(ORV_REGISTER_CALLBACK)
#undef ORV_REGISTER_CALLBACK
}

Callback DelegateFactory::CreateDelegate(std::type_index t, const std::string& typeName, lua_State* L,
                                         const lua::FunctionRef& func) {
    const TypeOps* ops = Find(t);
    if (!ops) throw lua::Error("Delegate " + typeName + " not register");
    // The false flag marks the plain form; the empty table reference only fills the parameter.
    return ops->create(L, func, lua::TableRef(), false);
}

Callback DelegateFactory::CreateDelegate(std::type_index t, const std::string& typeName, lua_State* L,
                                         const lua::FunctionRef& func, const lua::TableRef& self) {
    const TypeOps* ops = Find(t);
    if (!ops) throw lua::Error("Delegate " + typeName + " not register");
    // The flag is true even when self holds no table, so the maker can tell this form from the
    // plain one.
    return ops->create(L, func, self, true);
}

Callback DelegateFactory::RemoveDelegate(const Callback& obj, const lua::FunctionRef& func) {
    bool removed = false;
    // With entries F, G, F and func behind F, the search matches index 0 but erases index 2, the
    // last equal entry, leaving F, G.
    return OpsOf(obj).removeWrapperEntry(obj, &HoldsFunction, &func, &removed);
}

Callback DelegateFactory::RemoveFunction(const Callback& obj, const lua::FunctionRef& func) {
    bool removed = false;
    return OpsOf(obj).removeWrapperEntry(obj, &HoldsFunctionWithoutTable, &func, &removed);
}

Callback DelegateFactory::RemoveDelegate(const Callback& obj, const Callback& dg) {
    // This has to come before OpsOf, which dereferences obj.
    if (!dg || !obj) return obj;
    const TypeOps& ops = OpsOf(obj);
    // The operations cast both callbacks to obj's type without a check, so dg must be of that same
    // type from here on.
    if (typeid(*dg) != typeid(*obj)) return obj;  // nothing of another type can be in obj
    auto wrapper = ops.singleWrapper(dg);
    // A null wrapper means dg has several entries, none, or one that is not a filled script
    // wrapper; such a callback is matched as a run of entries.
    if (!wrapper) return ops.removeRun(obj, dg);
    bool removed = false;
    return ops.removeWrapperEntry(obj, &SameWrapper, wrapper.get(), &removed);
}

}  // namespace Orv
