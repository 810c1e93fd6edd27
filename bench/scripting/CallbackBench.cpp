// A framework callback invoking a script function, beside a hand-written lua_rawgeti plus
// lua_pcall of the same function; and combining then removing a script callback.
#include <benchmark/benchmark.h>

#include "lua/State.h"
#include "scripting/DelegateFactory.h"

namespace {

// The benchmarks share one Lua state and one script function, reached in two ways: through a typed
// callback object and through a plain registry reference. The callback type must be registered
// before a callback is created from it, which the fixture's constructor sees to.
struct Bench {
    ORV_CALLBACK_TYPE(OnValue, "Bench.OnValue", void(int));
};

struct Fixture {
    // Declared first so that it is destroyed last: the function reference and the callback go
    // before the state they belong to.
    lua::State state;
    lua::FunctionRef fn;
    std::shared_ptr<Bench::OnValue> cb;
    int ref = LUA_NOREF;

    Fixture() {
        Orv::DelegateFactory::RegisterType<Bench::OnValue>();
        state.DoString("total = 0 function onValue(v) total = total + v end");
        fn = state.GetFunction("onValue");
        cb = Orv::CallbackType<Bench::OnValue>::Create(state.L(), fn, {}, false);
        lua_State* L = state.L();
        lua_getglobal(L, "onValue");
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void BM_CallbackInvoke(benchmark::State& s) {
    auto& f = F();
    int i = 0;
    for (auto _ : s) f.cb->Invoke(++i);
}

// The message handler for lua_pcall, run before the stack unwinds, so the trace still shows the
// failing call. Level 1 leaves this handler itself out of the trace.
int Traceback(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void BM_BarePCall(benchmark::State& s) {
    auto& f = F();
    lua_State* L = f.state.L();
    int i = 0;
    for (auto _ : s) {
        // The handler's index follows from the height on entry: with base 0 the handler is at 1,
        // the function at 2 and the argument at 3. Setting the top back to base drops the handler
        // and any results, so the stack does not grow over the iterations.
        const int base = lua_gettop(L);
        lua_pushcfunction(L, &Traceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.ref);
        lua_pushinteger(L, ++i);
        if (lua_pcall(L, 1, LUA_MULTRET, base + 1) != 0) s.SkipWithError("script error");
        lua_settop(L, base);
    }
}

void BM_CombineRemove(benchmark::State& s) {
    auto& f = F();
    // The other half of the pair, so that the removal, which is given the script function and not
    // the callback, works on a combined callback.
    auto other = Orv::CallbackType<Bench::OnValue>::DoNothing();
    for (auto _ : s) {
        auto both = Bench::OnValue::Combine(other, f.cb);
        benchmark::DoNotOptimize(Orv::DelegateFactory::RemoveFunction(both, f.fn));
    }
}

}  // namespace

BENCHMARK(BM_CallbackInvoke);
BENCHMARK(BM_BarePCall);
BENCHMARK(BM_CombineRemove);

BENCHMARK_MAIN();
