#pragma once
// The script host: a manager component that owns the script runtime. Its start opens a new
// runtime, finds script files through LuaFileLoader, opens the runtime modules, registers the
// bindings, runs the bridge's start script, starts the per-frame beats and runs "App/Main.lua"
// and its global "Main". It forwards scene loads, pause and focus to script globals, and closes
// the runtime (after the global OnAppQuit) when it is destroyed or the application quits.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/LuaFileLoader.h"
#include "collections/StringDictionary.h"
#include "engine/Component.h"
#include "lua/Ref.h"

namespace lua {
class State;
}

namespace Orv {

// Raises the script beats of one runtime each frame phase.
class LuaLooper : public engine::Behaviour {
public:
    explicit LuaLooper(std::shared_ptr<lua::State> state) : m_state(std::move(state)) {}
    std::string GetTypeName() const override { return "LuaLooper"; }

protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    lua::State* Open() const;
    std::shared_ptr<lua::State> m_state;
};

class LuaEngine : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "LuaEngine"; }

    // The accessor of the manager convention; never starts the host.
    static std::shared_ptr<LuaEngine> Instance();
    // The live host, or null; never creates one.
    static std::shared_ptr<LuaEngine> Current() { return engine::IsAlive(s_instance) ? s_instance : nullptr; }

    // Starts the runtime on this host. Any failure of the start propagates to the caller.
    void Init();
    // Before a restart: forgets the components' cached create functions, asks the engine to
    // destroy the host's object and clears the instance.
    static void PurgeInstance();
    // Calls a script global with the given values when the runtime is open and the global exists.
    void CallFunction(const std::string& funcName, const std::vector<std::any>& args);
    // The open state, or null before the start and after the close.
    lua::State* LuaState() const;
    const LuaFileLoader* Loader() const { return m_loader.get(); }
    bool IsStarted() const { return LuaState() != nullptr; }

protected:
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override { Destroy(); }
    void OnDestroy() override { Destroy(); }

private:
    void StartMain();
    void OnSceneLoaded(int buildIndex);
    // Closes the runtime (once) and clears the instance.
    void Destroy();

    static std::shared_ptr<LuaEngine> s_instance;

    std::shared_ptr<lua::State> m_state;
    std::unique_ptr<LuaFileLoader> m_loader;
    std::shared_ptr<LuaLooper> m_looper;
    lua::FunctionRef m_sceneEntered;
    lua::FunctionRef applicationPause;
    lua::FunctionRef applicationFocus;
    int64_t m_sceneLoadedToken = 0;
};

// Delivers reverse calls of the native library to a script global.
class LuaNativeBridgeCallback {
public:
    static constexpr const char* kFunctionKey = "__lua__function";
    static void Init() {}
    // Calls the global named by "__lua__function" with a table of the other keys.
    static void OnNativeCallback(collections::StringDictionary& param);
};

}  // namespace Orv
