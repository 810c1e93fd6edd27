#pragma once
// The script-driven component: its behaviour is a script table made by a create global when the
// component wakes. The global (CreateBehaviourFromHost, or CreateViewBehaviourFromHost for a
// view) gets the component and returns its table; the script then sets one handler with
// SetHandler, which receives the component's moments as numbered events: 1 start, 2 destroy,
// 3 focus (with the flag), 4 enable, 5 disable. No event is sent for the wake.
//
// The create function is looked up once per runtime and cached in one static that
// LuaViewBehaviour shares: after the cache was emptied, the first component of either kind to
// wake decides which global both kinds call, until CleanFunction or a restart of the script
// host empties it again. Main thread only.
#include <optional>
#include <memory>
#include <string>

#include "app/ScriptDriven.h"
#include "app/VarBindInfo.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "lua/Ref.h"

namespace Orv {

class LuaBehaviour : public engine::Behaviour {
public:
    // The event codes sent to the handler.
    enum class Function { Awake = 0, Start = 1, Destroy = 2, Focus = 3, Enable = 4, Disable = 5 };
    using FinishCallback = engine::EventAction<LuaBehaviour>;

    LuaBehaviour();
    std::string GetTypeName() const override { return "LuaBehaviour"; }

    // The script class the create global is to instantiate; empty: no script table.
    std::optional<std::string> luaClassName;
    // The logical path of the template this instance was made from (set by the create forms).
    std::optional<std::string> prefabName;

    // The create global's function, looked up once per runtime and shared with LuaViewBehaviour.
    static lua::FunctionRef g_createFunction;
    // Forgets the cached create function (without releasing it).
    static void CleanFunction();

    // A new instance of the template at `prefabName` (from the object pool with `withPool`), its
    // component taken or added, enabled and given the path; null when the template is missing.
    static std::shared_ptr<LuaBehaviour> Create(const std::string& prefabName, bool withPool = false);
    // A routine for the caller to run: loads the template and makes the component as Create
    // does, then calls finishCallback with it (null when the template is missing).
    static std::shared_ptr<engine::IEnumerator> CreateAsync(const std::string& prefabName,
                                                            FinishCallback::Ptr finishCallback, bool withPool = false);
    // The same routine, run on the asset facade's component.
    static void CreateAsyncBehaviour(const std::string& prefabName, FinishCallback::Ptr finishCallback,
                                     bool withPool = false);

    // The event handler; null stops further events.
    void SetHandler(lua::FunctionRef handler) { m_handler = std::move(handler); }
    // The create forms over T (LuaBehaviour or LuaViewBehaviour).
    template <class T>
    static std::shared_ptr<T> CreateOf(const std::string& prefabName, bool withPool);
    template <class T>
    static std::shared_ptr<engine::IEnumerator> CreateAsyncOf(const std::string& prefabName,
                                                              typename engine::EventAction<T>::Ptr finishCallback,
                                                              bool withPool);

    // Sends event 3 with the flag.
    void Focus(bool isFocus);

    // Stores each named widget whose object is alive as a field of the script table (on the
    // host's runtime; AllVarBind(L) on a given thread of it).
    virtual void AllVarBind();
    void AllVarBind(lua_State* L);
    // Empties every binding list.
    virtual void ClearAllBinding();
    // Removes the bindings whose widget is missing or whose name is empty; the count removed.
    virtual int ClearNoneBinding();

    const VarBindList<GameObjectBind>& GetGameObjectList() const { return m_gameObjectList; }
    const lua::TableRef& table() const { return m_table; }
    const lua::FunctionRef& handler() const { return m_handler; }

    VarBindList<GameObjectBind> m_gameObjectList;

protected:
    // Assigns this component's pairs into the value below them (the script table).
    virtual void PushBindings(lua_State* L) const;
    virtual const char* ScriptClassName() const { return "Orv.LuaBehaviour"; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The name of the create global: CreateBehaviourFromHost, CreateViewBehaviourFromHost for a view.
    std::string globalFunName;

private:
    std::shared_ptr<LuaBehaviour> Self();
    void Send(Function code);

    lua::FunctionRef m_handler;
    lua::TableRef m_table;
};

// The instance's T (taken or added), enabled and given the path; null when none was made.
template <class T>
std::shared_ptr<T> MakeScriptBehaviour(const std::shared_ptr<engine::GameObject>& tmpl, const std::string& prefabName,
                                       bool withPool) {
    auto component = scriptdriven::Instantiate<T>(tmpl, withPool);
    if (component) {
        component->SetEnabled(true);
        component->prefabName = prefabName;
    }
    return component;
}

template <class T>
std::shared_ptr<T> LuaBehaviour::CreateOf(const std::string& prefabName, bool withPool) {
    auto tmpl = AssetsUtils::Load(prefabName);
    return tmpl ? MakeScriptBehaviour<T>(tmpl, prefabName, withPool) : nullptr;
}

template <class T>
std::shared_ptr<engine::IEnumerator> LuaBehaviour::CreateAsyncOf(const std::string& prefabName,
                                                                 typename engine::EventAction<T>::Ptr finishCallback,
                                                                 bool withPool) {
    return scriptdriven::LoadRoutine<T>(prefabName, std::move(finishCallback),
                                        [prefabName, withPool](const std::shared_ptr<engine::GameObject>& tmpl) {
                                            return MakeScriptBehaviour<T>(tmpl, prefabName, withPool);
                                        });
}

}  // namespace Orv

ORV_SCRIPT_NAME(Orv::LuaBehaviour, "Orv.LuaBehaviour");
