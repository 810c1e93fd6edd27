#pragma once
// lua::State: one script runtime. It owns the lua_State, carries a generation number that no
// other state of the process ever has, runs the bridge's start script (beats, routines, value
// classes), loads scripts through the host's loader hook and drains the release queue of
// function and table references.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/Error.h"
#include "lua/Lua.h"
#include "lua/Ref.h"
#include "lua/Stack.h"

namespace lua {

namespace detail {
struct StateData;
}

enum class LogLevel { Info, Warning, Error };
using Logger = std::function<void(LogLevel, const std::string&)>;

// A script file as the loader hook hands it over: its bytes and the name messages show for it.
struct Chunk {
    std::string bytes;
    std::string name;
};
// Given a module name (dots already turned into '/') or a file name, the file, or nothing.
using LoaderFn = std::function<std::optional<Chunk>(const std::string& name)>;

// Key of the per-state map from a script function (and self table) to the callback wrapper last
// made for it. `self` is LUA_NOREF for an absent or released table.
struct CallbackKey {
    int function = LUA_NOREF;
    int self = LUA_NOREF;
    bool withSelf = false;
    bool operator==(const CallbackKey&) const = default;
};

class State {
public:
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Closes the runtime. Every reference made under it fails with ReleasedError from here on;
    // releases still queued are dropped. Closing twice does nothing.
    void Close();
    bool IsOpen() const;
    lua_State* L() const;  // the main thread, or null once closed
    uint64_t Generation() const;
    // The State owning L (any thread of it); L must come from a lua::State.
    static State* From(lua_State* L);

    void SetLogger(Logger logger);
    void Log(LogLevel level, const std::string& text) const;

    // Loading. With a loader installed, `require` finds modules through it (after
    // package.preload) and the globals dofile and loadfile read files through it.
    void SetLoader(LoaderFn loader);
    // The runtime's default module patterns (package.path split at ';', '\' turned into '/',
    // empty ones dropped); package.path is emptied, so every load goes through the loader.
    std::vector<std::string> TakeModulePath();
    void DoString(const std::string& code, const std::string& chunkName = "=(string)");
    void DoFile(const std::string& name);  // "cannot open <name>" when the loader has nothing
    void Require(const std::string& module);
    void ResetStack();

    // Runs the start script once: beats, routines and value classes exist from here on.
    void Start();
    bool IsStarted() const;

    // The looper's calls, one per frame phase. Each runs the beat's handlers (then, for the
    // update, the routines due this frame); a script error is raised as lua::Error after every
    // handler ran. Update and late update end with a release step, even when they raise.
    void RaiseUpdateBeat(double deltaTime, double unscaledDeltaTime);
    void RaiseLateUpdateBeat();
    void RaiseFixedUpdateBeat(double fixedDeltaTime);

    // The release step: performs the releases queued by dropped references.
    void DrainReleases();
    size_t PendingReleases() const;

    // Globals by dotted path ("Main", "Orv.Account"); a missing one gives an empty handle and,
    // when asked, a log line.
    FunctionRef GetFunction(const std::string& path, bool logMissing = true);
    TableRef GetTable(const std::string& path, bool logMissing = true);
    TableRef NewTable();
    // Calls the global function if it exists; false when it does not.
    template <class... A>
    bool CallGlobal(const std::string& name, const A&... args);

    // The callback wrapper map: entries refer to wrappers weakly; a lookup that finds a wrapper
    // that is gone drops the entry and finds nothing.
    std::shared_ptr<void> FindWrapper(const CallbackKey& key);
    void StoreWrapper(const CallbackKey& key, const std::shared_ptr<void>& wrapper);
    // Refreshes the map: drops the entries whose wrapper is gone (the host does it after each
    // scene load).
    void RefreshWrappers();
    void ClearWrappers();

private:
    lua_State* LiveL() const;
    void RaiseBeat(int ref, int nargs, double a, double b, bool collect);

    std::shared_ptr<detail::Anchor> m_anchor;
    std::unique_ptr<detail::StateData> m_data;
};

template <class... A>
bool State::CallGlobal(const std::string& name, const A&... args) {
    FunctionRef f = GetFunction(name, false);
    if (!f) return false;
    f.Call<void>(args...);
    return true;
}

}  // namespace lua
