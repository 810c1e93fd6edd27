/*
 * Owns the script runtime from its opening to its close and passes engine events into it. Init
 * builds the state, then StartMain runs the main script and keeps the globals for scene, pause and
 * focus events, while the looper raises the frame beats on the same state. PurgeInstance and
 * Destroy take it down. Calls into scripts first check for an open state, so before Init or after
 * Destroy they do nothing. Native callbacks find their script function by a global name carried in
 * their parameters.
 */
#include "LuaEngine.h"

#include <charconv>
#include <chrono>

#include "Manager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "lua/State.h"
#include "lua/modules/Modules.h"
#include "native/NativeBridge.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "app/LuaBehaviour.h"
#include "app/LuaGridCell.h"
#include "widgets/DictionayExtension.h"

namespace Orv {

std::shared_ptr<LuaEngine> LuaEngine::s_instance;

namespace {

std::string Seconds(double s) {
    char buf[32];
    // Writes the shortest text that reads back as the same double, such as 0.25, whatever the
    // locale. It adds no terminator, so the string is built up to r.ptr; 32 bytes hold any double
    // in this form.
    auto r = std::to_chars(buf, buf + sizeof buf, s);
    return std::string(buf, r.ptr);
}

// any_cast matches the exact stored type without converting, so each kind needs its own branch; an
// unsigned int, for example, falls through to nil.
void PushAny(lua::FunctionRef& f, const std::any& a) {
    if (auto* s = std::any_cast<std::string>(&a)) f.Push(*s);
    else if (auto* c = std::any_cast<const char*>(&a)) f.Push(std::string(*c));
    else if (auto* b = std::any_cast<bool>(&a)) f.Push(*b);
    else if (auto* i = std::any_cast<int>(&a)) f.Push(*i);
    else if (auto* l = std::any_cast<int64_t>(&a)) f.Push(*l);
    else if (auto* d = std::any_cast<double>(&a)) f.Push(*d);
    else if (auto* fl = std::any_cast<float>(&a)) f.Push(static_cast<double>(*fl));
    else if (auto* t = std::any_cast<lua::TableRef>(&a)) f.Push(*t);
    else f.Push(lua::TableRef());  // anything else (an empty value included) arrives as nil
}

}  // namespace

// ---- looper ---------------------------------------------------------------------------

lua::State* LuaLooper::Open() const { return m_state && m_state->IsOpen() ? m_state.get() : nullptr; }

void LuaLooper::Update() {
    if (auto* s = Open()) s->RaiseUpdateBeat(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}

void LuaLooper::LateUpdate() {
    if (auto* s = Open()) s->RaiseLateUpdateBeat();
}

void LuaLooper::FixedUpdate() {
    if (auto* s = Open()) s->RaiseFixedUpdateBeat(engine::Time::fixedDeltaTime());
}

// ---- host -----------------------------------------------------------------------------

std::shared_ptr<LuaEngine> LuaEngine::Instance() {
    if (!engine::IsAlive(s_instance)) {
        LuaNativeBridgeCallback::Init();
        auto made = CreateManager<LuaEngine>("LuaEngine");
        // Checked again so that an instance set while the manager was being made is kept.
        if (!engine::IsAlive(s_instance)) s_instance = made;
    }
    return s_instance;
}

lua::State* LuaEngine::LuaState() const { return m_state && m_state->IsOpen() ? m_state.get() : nullptr; }

void LuaEngine::Init() {
    if (LuaState()) {
        // A second start would open another runtime on this host and leak the first.
        engine::Debug::LogError("LuaEngine.Init: this host already runs a script runtime; the request is ignored");
        return;
    }
    s_instance = std::static_pointer_cast<LuaEngine>(shared_from_this());
    m_loader = std::make_unique<LuaFileLoader>();
    m_state = std::make_shared<lua::State>();
    m_state->SetLogger([](lua::LogLevel level, const std::string& text) {
        if (level == lua::LogLevel::Error) engine::Debug::LogError(text);
        else if (level == lua::LogLevel::Warning) engine::Debug::LogWarning(text);
        else engine::Debug::Log(text);
    });
    // The search patterns held by the state move to the loader, which resolves module names from
    // here on.
    for (const auto& pattern : m_state->TakeModulePath()) m_loader->AddSearchPath(pattern);
    // The state's load callback keeps this raw pointer, so m_loader must outlive script loading.
    // Init replaces it only when no runtime is open.
    LuaFileLoader* loader = m_loader.get();
    m_state->SetLoader([loader](const std::string& name) -> std::optional<lua::Chunk> {
        auto bytes = loader->ReadFile(name);
        // An empty result tells the state that the module was not found.
        if (!bytes) return std::nullopt;
        return lua::Chunk{std::string(bytes->begin(), bytes->end()), name};
    });
    lua::OpenRuntimeModules(*m_state);
    m_state->ResetStack();
    // Wrappers and delegates are set up before StartMain, so the main script can use them from its
    // first line.
    LuaBinder::Bind(*m_state);
    DelegateFactory::Init();
    m_state->Start();
    m_looper = gameObject()->AddComponent<LuaLooper>(m_state);
    StartMain();
    // The handler captures this, so Destroy must remove it by its token before the host goes away.
    m_sceneLoadedToken = engine::SceneManager::AddSceneLoadedHandler(
        [this](const engine::Scene& scene, engine::LoadSceneMode) { OnSceneLoaded(scene.buildIndex); });
}

void LuaEngine::StartMain() {
    const auto start = std::chrono::steady_clock::now();
    // Runs first because it defines the globals looked up below. Main is required and its absence
    // throws; the other three may be missing and are tested before each call.
    m_state->DoFile("App/Main.lua");
    m_sceneEntered = m_state->GetFunction("OnSceneEntered");
    applicationPause = m_state->GetFunction("OnAppPause");
    applicationFocus = m_state->GetFunction("OnAppFocus");
    lua::FunctionRef main = m_state->GetFunction("Main");
    if (!main) throw lua::Error("the script global Main is not defined");
    main.Call<void>();
    main.Reset();
    const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m_state->Log(lua::LogLevel::Info, "Lua Engine start main cost: " + Seconds(cost));
}

void LuaEngine::OnSceneLoaded(int buildIndex) {
    if (!LuaState()) return;
    if (m_sceneEntered) m_sceneEntered.Call<void>(buildIndex);
    m_state->RefreshWrappers();
}

void LuaEngine::OnApplicationPause(bool paused) {
    if (LuaState() && applicationPause) applicationPause.Call<void>(paused);
}

void LuaEngine::OnApplicationFocus(bool focused) {
    if (LuaState() && applicationFocus) applicationFocus.Call<void>(focused);
}

void LuaEngine::CallFunction(const std::string& funcName, const std::vector<std::any>& args) {
    if (!LuaState()) return;
    lua::FunctionRef f = m_state->GetFunction(funcName);
    if (!f) return;
    // Arguments are pushed in order between BeginPCall and PCall. A missing global has already
    // returned above without an error.
    f.BeginPCall();
    for (const auto& a : args) PushAny(f, a);
    f.PCall();  // on a script error it ends the call itself and throws
    f.EndPCall();
}

void LuaEngine::PurgeInstance() {
    // The cached create functions belong to the runtime being dropped, so the next one must look
    // them up afresh.
    LuaBehaviour::CleanFunction();
    LuaGridCell::CleanFunction();
    if (engine::IsAlive(s_instance)) engine::Object::Destroy(s_instance->gameObject());
    s_instance.reset();
}

void LuaEngine::Destroy() {
    if (LuaState()) {
        engine::SceneManager::RemoveSceneLoadedHandler(m_sceneLoadedToken);
        m_sceneLoadedToken = 0;
        // This copy keeps the runtime alive after m_state is emptied, so that it can be closed
        // last.
        std::shared_ptr<lua::State> state = m_state;
        try {
            // Called while m_state is still set, so host calls made by the quit function still
            // find the runtime.
            if (lua::FunctionRef quit = state->GetFunction("OnAppQuit", false)) quit.Call<void>();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);  // the runtime still closes
        }
        // From here LuaState() returns null and events are ignored. The function references are
        // let go before Close ends the runtime they refer to.
        m_state.reset();
        m_sceneEntered.Reset();
        applicationPause.Reset();
        applicationFocus.Reset();
        if (m_looper) engine::Object::Destroy(m_looper);
        m_looper.reset();
        state->Close();
    }
    // A newer host may already have taken the place, and it must stay.
    if (s_instance.get() == this) s_instance.reset();
}

// ---- native reverse calls -------------------------------------------------------------

void LuaNativeBridgeCallback::OnNativeCallback(collections::StringDictionary& param) {
    const auto* name = param.Find(kFunctionKey);
    if (!name) return;
    // Copied because name points into param and the entry is removed next.
    const std::optional<std::string> global = *name;
    // The routing key is taken out so that the script's table holds just the remaining parameters;
    // this happens even when the name is null and no call follows.
    param.Remove(kFunctionKey);
    if (!global) return;
    auto host = LuaEngine::Current();
    lua::State* state = host ? host->LuaState() : nullptr;
    if (!state) return;
    lua::TableRef table = DictionayExtension::ToTable(param);
    lua::FunctionRef f = state->GetFunction(*global);
    if (!f) return;
    f.Call<void>(table);
}

}  // namespace Orv
