/*
 * Ties a component's life to a script table and an event handler. Awake asks the shared create
 * function for the table, the later lifecycle methods send their codes to the handler, and
 * OnDestroy sends the last one before it lets go of handler, bindings and table. Binding and
 * creation go through shared helpers, to which this class supplies its own pairs and type.
 */
#include "LuaBehaviour.h"

#include "app/ScriptDriven.h"

namespace Orv {

namespace sd = scriptdriven;

lua::FunctionRef LuaBehaviour::g_createFunction;

LuaBehaviour::LuaBehaviour() : globalFunName("CreateBehaviourFromHost") {}

void LuaBehaviour::CleanFunction() { g_createFunction = lua::FunctionRef(); }

std::shared_ptr<LuaBehaviour> LuaBehaviour::Self() {
    return std::static_pointer_cast<LuaBehaviour>(shared_from_this());
}

void LuaBehaviour::Send(Function code) { sd::Send(m_handler, static_cast<int>(code), Self()); }

void LuaBehaviour::Awake() {
    // Without a class name the runtime is not opened and the table stays empty.
    if (!luaClassName || luaClassName->empty()) return;
    lua::State* state = sd::OpenRuntime();
    if (!state) return;
    if (!sd::LookUp(*state, g_createFunction, globalFunName)) return;
    m_table = sd::CallCreate(g_createFunction, Self());
}

void LuaBehaviour::OnEnable() { Send(Function::Enable); }
void LuaBehaviour::Start() { Send(Function::Start); }
void LuaBehaviour::OnDisable() { Send(Function::Disable); }

void LuaBehaviour::Focus(bool isFocus) { sd::Send(m_handler, static_cast<int>(Function::Focus), Self(), isFocus); }

void LuaBehaviour::OnDestroy() {
    if (m_handler.IsValid() && sd::HostExists()) {
        Send(Function::Destroy);  // an error here leaves the handler, bindings and table as they are
        m_handler.Reset();
        // Virtual, so a derived component's own lists are emptied too.
        ClearAllBinding();
        m_table.Reset();
        StopAllCoroutines();
    } else {
        // With no handler or no host there is nothing to notify, so just the table reference is
        // dropped.
        m_table.Reset();
    }
}

void LuaBehaviour::AllVarBind() {
    // PushBindings is virtual and runs inside the helper, so a derived component can add its pairs
    // to the same table.
    sd::BindOnHost(m_table, ScriptClassName(), [this](lua_State* L) { PushBindings(L); });
}

void LuaBehaviour::AllVarBind(lua_State* L) {
    sd::BindInto(L, m_table, ScriptClassName(), [this, L] { PushBindings(L); });
}

void LuaBehaviour::PushBindings(lua_State* L) const { PushVarBinds(L, m_gameObjectList); }

void LuaBehaviour::ClearAllBinding() { m_gameObjectList.clear(); }

int LuaBehaviour::ClearNoneBinding() { return PruneVarBinds(m_gameObjectList); }

std::shared_ptr<LuaBehaviour> LuaBehaviour::Create(const std::string& prefabName, bool withPool) {
    return CreateOf<LuaBehaviour>(prefabName, withPool);
}

std::shared_ptr<engine::IEnumerator> LuaBehaviour::CreateAsync(const std::string& prefabName,
                                                               FinishCallback::Ptr finishCallback, bool withPool) {
    return CreateAsyncOf<LuaBehaviour>(prefabName, std::move(finishCallback), withPool);
}

void LuaBehaviour::CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback,
                                        bool withPool) {
    sd::StartOnFacade(CreateAsync(prefabName, std::move(finishCallback), withPool));
}

}  // namespace Orv
