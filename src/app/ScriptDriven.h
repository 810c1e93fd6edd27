#pragma once
// What the script-driven components (LuaBehaviour, LuaViewBehaviour, LuaGridCell,
// LuaEnhancedScrollerCellView) share: finding the open script runtime without creating a host,
// calling a create global with the component, sending numbered events to the script handler,
// binding records into the script table, and the creation routines over the asset facade.
//
// A handler or table of a runtime that has closed reads as released (lua::RefHandle::IsValid is
// false), so components made under an earlier runtime never call into it. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "assets/AssetsUtils.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "lua/Ref.h"
#include "lua/Stack.h"
#include "lua/State.h"

namespace Orv::scriptdriven {

// The open runtime of the live script host, or null; never creates a host.
lua::State* OpenRuntime();
// Whether a live script host exists; never creates one.
bool HostExists();

// Looks the create global `name` up into `cache` unless the cache holds a live function;
// false when the global is missing (the lookup logs it).
bool LookUp(lua::State& state, lua::FunctionRef& cache, const std::string& name);

// Protected call of a live function with the arguments, its first result read as R; `none`
// when the function is missing or released, or when it returns nothing. A result of the wrong
// kind is a script error, raised after the call was closed.
template <class R, class... A>
R CallForResult(const lua::FunctionRef& fn, R none, const A&... args) {
    if (!fn.IsValid()) return none;
    lua::FunctionRef call = fn;  // the function may drop its last other holder while it runs
    return call.CallOr<R>(std::move(none), args...);
}

// The create global's call: the component's script object in, its table (or none) out.
template <class C>
lua::TableRef CallCreate(const lua::FunctionRef& create, const std::shared_ptr<C>& component) {
    return CallForResult<lua::TableRef>(create, lua::TableRef(), component);
}

// Sends (code, component, extras...) to the handler when it is set and not released; its
// results are ignored.
template <class C, class... X>
void Send(const lua::FunctionRef& handler, int code, const std::shared_ptr<C>& component, const X&... extras) {
    if (!handler.IsValid()) return;
    lua::FunctionRef call = handler;  // the handler may replace itself during the call
    call.Call<void>(code, component, extras...);
}

// Pushes the component's script table below the pairs that `pushPairs` assigns into it, then
// pops it. A component without a live table has nothing to bind into: a script error.
void BindInto(lua_State* L, const lua::TableRef& table, const char* className, const std::function<void()>& pushPairs);
// BindInto on the main thread of the open runtime; nothing when no runtime is open.
void BindOnHost(const lua::TableRef& table, const char* className, const std::function<void(lua_State*)>& pushPairs);

// The two-step creation routine: the first step starts the load and waits one frame, the
// second ends. It cannot be reset.
class CreateRoutine final : public engine::IEnumerator {
public:
    explicit CreateRoutine(std::function<void()> start) : m_start(std::move(start)) {}
    bool MoveNext() override;
    engine::Yield Current() const override;
    void Reset() override;

private:
    std::function<void()> m_start;
    int m_step = 0;
};

// The component T of a new instance of `tmpl` (added when the instance has none), or null when
// no instance was made.
template <class T>
std::shared_ptr<T> Instantiate(const std::shared_ptr<engine::GameObject>& tmpl, bool withPool) {
    auto go = AssetsUtils::NewGameObject(tmpl, withPool);
    if (!go) return nullptr;
    auto component = go->GetComponent<T>();
    return component ? component : go->AddComponent<T>();
}

// A routine that loads `path` through the asset facade and hands `make(template or null)` to
// the callback.
template <class T>
std::shared_ptr<engine::IEnumerator> LoadRoutine(std::string path,
                                                 typename engine::EventAction<T>::Ptr finishCallback,
                                                 std::function<std::shared_ptr<T>(const std::shared_ptr<engine::GameObject>&)> make) {
    return std::make_shared<CreateRoutine>([path = std::move(path), finishCallback, make = std::move(make)] {
        auto answer = engine::EventAction<engine::GameObject>::FromFunction(
            [finishCallback, make](std::shared_ptr<engine::GameObject> tmpl) {
                std::shared_ptr<T> made = tmpl ? make(tmpl) : nullptr;
                if (finishCallback) finishCallback->Invoke(made);
            });
        AssetsUtils::Load(path, answer, false);
    });
}

// Runs the routine on the asset facade's own component.
void StartOnFacade(const std::shared_ptr<engine::IEnumerator>& routine);

}  // namespace Orv::scriptdriven
