// A share result with an error, fired by the library on the calling thread, through its
// run-loop record and the sharing dispatch to a script callback; beside a bare run-loop item
// that makes the same error record and calls the same function with lua_pcall.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "AppHarness.h"
#include "ZaruzerControl.h"
#include "app/LuaEngine.h"
#include "app/Runloop.h"
#include "lua/Stack.h"
#include "lua/State.h"
#include "native/SDKCenter.h"
#include "native/Share.h"

namespace {

struct App {
    testsupport::AppHarness app{{{"Lua64/App/Main.lua", "count = 0 function OnShared(err) count = count + err.Code end"}}};
    App() {
        app.Run("Orv.SDKCenter.GetShare().DidShareFinishCallback = OnShared");
        app.Step();
    }
};

App& A() {
    static App* a = new App;  // lives to the end of the process, as the application does
    return *a;
}

void BM_ShareResultToScriptCallback(benchmark::State& s) {
    A();
    auto rl = Orv::Runloop::Instance();
    auto fire = testsupport::Zaruzer::Control<decltype(&::ZaruzerCtlFire_CShareSetCallback_0)>(
        "ZaruzerCtlFire_CShareSetCallback_0");
    for (auto _ : s) {
        fire(0, "cancelled", 1);
        rl->Drain();
    }
}

// The baseline: one queued item that makes the record and calls the function itself.
class BareCall : public Orv::RunloopObserver {
public:
    explicit BareCall(lua_State* L) : m_L(L) {}
    void Operate() override {
        const int top = lua_gettop(m_L);
        lua_getglobal(m_L, "OnShared");
        lua::Push(m_L, std::make_shared<Orv::Error>(Orv::ErrorDomain::SDK, 1, std::string("cancelled"), 1));
        if (lua_pcall(m_L, 1, 0, 0) != 0) std::abort();
        lua_settop(m_L, top);
    }

private:
    lua_State* m_L;
};

void BM_BareRunloopPCall(benchmark::State& s) {
    A();
    auto rl = Orv::Runloop::Instance();
    lua_State* L = Orv::LuaEngine::Current()->LuaState()->L();
    for (auto _ : s) {
        Orv::Runloop::Add(std::make_shared<BareCall>(L));
        rl->Drain();
    }
}

BENCHMARK(BM_ShareResultToScriptCallback);
BENCHMARK(BM_BareRunloopPCall);

}  // namespace

BENCHMARK_MAIN();
