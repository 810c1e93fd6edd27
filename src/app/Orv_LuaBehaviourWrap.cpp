// LuaBehaviour and LuaViewBehaviour as scripts see them (module "Orv").
#include "app/LuaBehaviour.h"
#include "app/LuaViewBehaviour.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::LuaBehaviour;
using Orv::LuaViewBehaviour;

namespace {

using Routine = std::shared_ptr<engine::IEnumerator>;

// The create forms of T: the pool flag is optional, false when omitted.
template <class T>
struct CreateForms {
    using Callback = typename T::FinishCallback::Ptr;
    // Default arguments are not part of a function pointer's type, so the short form has to pass
    // false itself.
    static std::shared_ptr<T> Create(const std::string& path) { return T::Create(path, false); }
    static std::shared_ptr<T> CreatePooled(const std::string& path, bool withPool) { return T::Create(path, withPool); }
    // The callback arrives by value and is moved on, which saves a second reference count change.
    static Routine Async(const std::string& path, Callback cb) { return T::CreateAsync(path, std::move(cb), false); }
    static Routine AsyncPooled(const std::string& path, Callback cb, bool withPool) {
        return T::CreateAsync(path, std::move(cb), withPool);
    }
    // Returns nothing to the script, unlike Async, which returns the routine.
    static void Behaviour(const std::string& path, Callback cb) { T::CreateAsyncBehaviour(path, std::move(cb), false); }
    static void BehaviourPooled(const std::string& path, Callback cb, bool withPool) {
        T::CreateAsyncBehaviour(path, std::move(cb), withPool);
    }
    // comp:AllVarBind(): the pairs go into the component's script table.
    static void AllVarBind(T& self, lua_State* L) { self.AllVarBind(L); }

    // Registers the three create names for whichever class T is. Each class needs its own set,
    // because T selects the static methods that run: Create on LuaViewBehaviour must build that
    // type and not a plain LuaBehaviour.
    static void RegisterCommon(lua::Registrar& r) {
        // CreateAsync(path, cb) fits Async and passes withPool as false; CreateAsync(path, cb,
        // true) fits AsyncPooled.
        r.RegFunction("CreateAsync", lua::Overloads<&Async, &AsyncPooled>);
        r.RegFunction("CreateAsyncBehaviour", lua::Overloads<&Behaviour, &BehaviourPooled>);
        r.RegFunction("Create", lua::Overloads<&Create, &CreatePooled>);
    }
};

}  // namespace

void Orv_LuaBehaviourWrap::Register(lua::Registrar& r) {
    using Forms = CreateForms<LuaBehaviour>;
    r.BeginClass<LuaBehaviour, engine::Behaviour>("LuaBehaviour");
    r.RegFunction("CleanFunction", lua::Function<&LuaBehaviour::CleanFunction>);
    Forms::RegisterCommon(r);
    r.RegFunction("Focus", lua::Method<&LuaBehaviour::Focus>);
    r.RegFunction("SetHandler", lua::Method<&LuaBehaviour::SetHandler>);
    // Goes through the wrapper in CreateForms, which hands the running lua_State to the component.
    r.RegFunction("AllVarBind", lua::Method<&Forms::AllVarBind>);
    // This method and ClearNoneBinding are virtual, so a call through the base entry on a view
    // also reaches the view's own lists.
    r.RegFunction("ClearAllBinding", lua::Method<&LuaBehaviour::ClearAllBinding>);
    r.RegFunction("ClearNoneBinding", lua::Method<&LuaBehaviour::ClearNoneBinding>);
    // Getter and setter take the same member pointer, so scripts read and write the field directly
    // with no method in between.
    r.RegVar("luaClassName", lua::Getter<&LuaBehaviour::luaClassName>, lua::Setter<&LuaBehaviour::luaClassName>);
    r.RegVar("prefabName", lua::Getter<&LuaBehaviour::prefabName>, lua::Setter<&LuaBehaviour::prefabName>);
    r.EndClass();
}

void Orv_LuaViewBehaviourWrap::Register(lua::Registrar& r) {
    using Forms = CreateForms<LuaViewBehaviour>;
    // Focus, SetHandler, CleanFunction, luaClassName and prefabName are registered only on
    // LuaBehaviour, which is named here as the base.
    r.BeginClass<LuaViewBehaviour, LuaBehaviour>("LuaViewBehaviour");
    Forms::RegisterCommon(r);
    r.RegFunction("AllVarBind", lua::Method<&Forms::AllVarBind>);
    r.RegFunction("ClearAllBinding", lua::Method<&LuaViewBehaviour::ClearAllBinding>);
    r.RegFunction("ClearNoneBinding", lua::Method<&LuaViewBehaviour::ClearNoneBinding>);
    r.EndClass();
}
