// The skeletal callback records and the transform and dictionary members, each beside a
// baseline: ClearAllEvent on a four-track state after 1,000 recorded callbacks beside removing
// the same handlers directly; GetLocalPositionXYZ and SetLocalPositionXYZ through the binding
// beside a hand-written lua_CFunction; ToTable of 20 pairs beside the raw C API.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "collections/StringDictionary.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "lua/Lua.h"
#include "lua/Stack.h"
#include "presentation/SpineExtension.h"
#include "widgets/DictionayExtension.h"

using Orv::SpineExtension;
using Kind = SpineExtension::Kind;

namespace {

constexpr int kRecords = 1000;
constexpr int kTracks = 4;

skeleton::TrackEntryDelegate::Ptr Handler() {
    return skeleton::TrackEntryDelegate::FromFunction([](std::shared_ptr<skeleton::TrackEntry>) {});
}

// The records are process-wide and only grow: made once, 1,000 over the kinds and targets.
std::vector<skeleton::TrackEntryDelegate::Ptr>& Recorded() {
    static std::vector<skeleton::TrackEntryDelegate::Ptr> handlers = [] {
        std::vector<skeleton::TrackEntryDelegate::Ptr> v;
        auto state = std::make_shared<skeleton::AnimationState>();
        auto entry = state->SetAnimation(0, "idle", true);
        for (int i = 0; i < kRecords; ++i) {
            auto h = Handler();
            if (i % 2) SpineExtension::Add(state, Kind::Complete, h);
            else SpineExtension::Add(entry, Kind::Complete, h);
            v.push_back(h);
        }
        return v;
    }();
    return handlers;
}

// A four-track state with a few of the recorded handlers subscribed on it and on each entry.
std::shared_ptr<skeleton::AnimationState> Subscribed(const std::vector<skeleton::TrackEntryDelegate::Ptr>& hs) {
    auto state = std::make_shared<skeleton::AnimationState>();
    for (int t = 0; t < kTracks; ++t) {
        auto e = state->SetAnimation(t, "a", true);
        for (int i = 0; i < 4; ++i) e->Complete.Add(hs[static_cast<size_t>(t * 8 + i * 2)]);
    }
    for (int i = 0; i < 4; ++i) state->Complete.Add(hs[static_cast<size_t>(i * 2 + 1)]);
    return state;
}

void BM_ClearAllEvent(benchmark::State& st) {
    const auto& hs = Recorded();
    for (auto _ : st) {
        st.PauseTiming();
        auto state = Subscribed(hs);
        st.ResumeTiming();
        SpineExtension::ClearAllEvent(state);
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_ClearAllEvent);

// Baseline: the same handlers taken out directly, knowing which they are.
void BM_RemoveHandlersDirectly(benchmark::State& st) {
    const auto& hs = Recorded();
    for (auto _ : st) {
        st.PauseTiming();
        auto state = Subscribed(hs);
        st.ResumeTiming();
        for (int t = 0; t < kTracks; ++t) {
            auto e = state->GetCurrent(t);
            for (int i = 0; i < 4; ++i) e->Complete.Remove(hs[static_cast<size_t>(t * 8 + i * 2)]);
        }
        for (int i = 0; i < 4; ++i) state->Complete.Remove(hs[static_cast<size_t>(i * 2 + 1)]);
        benchmark::DoNotOptimize(state);
    }
}
BENCHMARK(BM_RemoveHandlersDirectly);

testsupport::AppHarness& App() {
    static testsupport::AppHarness* app = [] {
        engine::Debug::SetConsoleEcho(false);
        auto* a = new testsupport::AppHarness(testsupport::AppHarness::Files{});
        a->Step();
        return a;
    }();
    return *app;
}

std::shared_ptr<engine::Transform>& Target() {
    static auto t = engine::GameObject::Create("BenchTarget")->transform();
    return t;
}

// The hand-written forms: self by the bridge's own check, numbers by the raw API.
int RawGet(lua_State* L) {
    auto t = lua::Traits<std::shared_ptr<engine::Transform>>::Check(L, 1);
    const engine::Vector3 p = t->localPosition();
    lua_pushnumber(L, p.x);
    lua_pushnumber(L, p.y);
    lua_pushnumber(L, p.z);
    return 3;
}
int RawSet(lua_State* L) {
    auto t = lua::Traits<std::shared_ptr<engine::Transform>>::Check(L, 1);
    t->SetLocalPosition({static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3)),
                         static_cast<float>(luaL_checknumber(L, 4))});
    return 0;
}

void RunLoop(benchmark::State& st, const char* body) {
    auto& app = App();
    lua_State* L = app.State().L();
    lua_pushcfunction(L, &RawGet);
    lua_setglobal(L, "__rawGet");
    lua_pushcfunction(L, &RawSet);
    lua_setglobal(L, "__rawSet");
    app.State().CallGlobal("__setTarget", Target());
    app.Run(std::string("function __bench(n) local t = __t for i = 1, n do ") + body + " end end");
    for (auto _ : st) app.State().CallGlobal("__bench", 1000);
    st.SetItemsProcessed(st.iterations() * 1000);
}

void Prepare() { App().Run("function __setTarget(v) __t = v end"); }

void BM_BoundLocalPositionXYZ(benchmark::State& st) {
    Prepare();
    RunLoop(st, "local x, y, z = t:GetLocalPositionXYZ(nil, nil, nil) t:SetLocalPositionXYZ(x + 1, y, z)");
}
BENCHMARK(BM_BoundLocalPositionXYZ);

void BM_HandWrittenLocalPositionXYZ(benchmark::State& st) {
    Prepare();
    RunLoop(st, "local x, y, z = __rawGet(t, nil, nil, nil) __rawSet(t, x + 1, y, z)");
}
BENCHMARK(BM_HandWrittenLocalPositionXYZ);

collections::StringDictionary Pairs20() {
    collections::StringDictionary d;
    for (int i = 0; i < 20; ++i) d.Add("key" + std::to_string(i), "value" + std::to_string(i));
    return d;
}

void BM_ToTable20(benchmark::State& st) {
    App();
    const auto d = Pairs20();
    for (auto _ : st) {
        auto t = Orv::DictionayExtension::ToTable(d);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ToTable20);

// Baseline: the table built and referenced with the raw C API.
void BM_RawTable20(benchmark::State& st) {
    lua_State* L = App().State().L();
    const auto d = Pairs20();
    for (auto _ : st) {
        lua_createtable(L, 0, 20);
        for (const auto& [k, v] : d) {
            lua_pushlstring(L, k.data(), k.size());
            lua_pushlstring(L, v->data(), v->size());
            lua_rawset(L, -3);
        }
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
}
BENCHMARK(BM_RawTable20);

}  // namespace

BENCHMARK_MAIN();
