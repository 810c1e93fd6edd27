// The native bridge's two hot paths beside their baselines:
// - a reverse call with two pairs, fired by the library on the calling thread, through the run
//   loop to a script global; beside a bare run-loop item that calls the global with lua_pcall
//   and a hand-built table;
// - CallStaticStringMethod with two pairs; beside the same library entry points called directly.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

#include "AppHarness.h"
#include "ZaruzerControl.h"
#include "app/LuaEngine.h"
#include "app/Runloop.h"
#include "java/JavaHost.h"
#include "lua/State.h"
#include "native/NativeBridge.h"
#include "native/NativeLibrary.h"

namespace {

struct App {
    testsupport::AppHarness app{{{"Lua64/App/Main.lua", "count = 0 function OnBench(t) count = count + 1 end"}}};
    App() {
        app.Step();  // the start-up registers the reverse-call handler
        java::JavaHost::RegisterStatic("com/orv/Bench", "echo", [](const java::StringMap& a) {
            return java::Value::String(a.Find("b")->value());
        });
    }
};

App& A() {
    static App* a = new App;  // lives to the end of the process, as the application does
    return *a;
}

void BM_ReverseCallToScriptGlobal(benchmark::State& s) {
    A();
    auto rl = Orv::Runloop::Instance();
    for (auto _ : s) {
        testsupport::Zaruzer::FireReverseCall(false, "Orv.LuaNativeBridgeCallback", "OnNativeCallback",
                                              {{"__lua__function", "OnBench"}, {"value", "42"}});
        rl->Drain();
    }
}

// The baseline: one queued item that builds the table by hand and calls the global.
class BareCall : public Orv::RunloopObserver {
public:
    explicit BareCall(lua_State* L) : m_L(L) {}
    void Operate() override {
        const int top = lua_gettop(m_L);
        lua_getglobal(m_L, "OnBench");
        lua_createtable(m_L, 0, 1);
        lua_pushliteral(m_L, "42");
        lua_setfield(m_L, -2, "value");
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

// The library and the Java side record every call; both records are kept small alike.
void ClearRecords() {
    testsupport::Zaruzer::Reset();
    java::JavaHost::ClearCalls();
}

void BM_CallStaticStringMethod(benchmark::State& s) {
    A();
    auto d = std::make_shared<Orv::StringDictionary>(Orv::StringDictionary{{"a", "first"}, {"b", "second"}});
    ClearRecords();
    int n = 0;
    for (auto _ : s) {
        auto text = Orv::NativeBridge::CallStaticStringMethod("com/orv/Bench", "echo", d);
        benchmark::DoNotOptimize(text);
        if (++n % 10000 == 0) ClearRecords();
    }
}

void BM_EntryPointsDirectly(benchmark::State& s) {
    A();
    void* h = dlopen(Orv::NativeLibrary::DefaultFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto make = reinterpret_cast<ZDict (*)()>(dlsym(h, "CDictionaryMake"));
    auto add = reinterpret_cast<void (*)(ZDict, ZText, ZText)>(dlsym(h, "CDictionaryAdd"));
    auto call = reinterpret_cast<ZOwned (*)(ZText, ZText, ZDict)>(dlsym(h, "CNativeBridgeCallStaticStringMethod"));
    ClearRecords();
    int n = 0;
    for (auto _ : s) {
        ZDict dict = make();
        add(dict, "a", "first");
        add(dict, "b", "second");
        char* text = call("com/orv/Bench", "echo", dict);
        benchmark::DoNotOptimize(text);
        std::free(text);
        if (++n % 10000 == 0) ClearRecords();
    }
}

}  // namespace

BENCHMARK(BM_ReverseCallToScriptGlobal);
BENCHMARK(BM_BareRunloopPCall);
BENCHMARK(BM_CallStaticStringMethod);
BENCHMARK(BM_EntryPointsDirectly);
BENCHMARK_MAIN();
