// Waking script-driven components: 1,000 LuaBehaviour components whose create global builds a
// table and sets a handler, beside the same number of plain behaviours that call nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "app/LuaBehaviour.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace {

// Times how long it takes to activate a batch of objects that carry one component each, once with
// a script-backed component and once with an empty one; the difference is the price of the script
// call. Both variants go through the same template and the same booted app, and setup and teardown
// calls are made while the timer is paused.
constexpr int kComponents = 1000;

testsupport::AppHarness& App() {
    // Built on first use and never deleted, so the app and its script state outlive every
    // benchmark and are not torn down at exit.
    static testsupport::AppHarness* app = [] {
        engine::Debug::SetConsoleEcho(false);
        return new testsupport::AppHarness(testsupport::AppHarness::Files{{"Lua64/App/Main.lua", R"(
            function CreateBehaviourFromHost(comp)
              local t = {comp = comp}
              comp:SetHandler(function(code) t.last = code end)
              return t
            end
            function Main() end
        )"}});
    }();
    return *app;
}

class Plain : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "BenchPlain"; }
};

// Each component is added to an inactive object, named, then woken by activating the object.
template <class T>
void Wake(benchmark::State& state) {
    App();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::shared_ptr<engine::GameObject>> objects;
        std::vector<std::shared_ptr<T>> components;
        for (int i = 0; i < kComponents; ++i) {
            auto go = engine::GameObject::Create("View");
            go->SetActive(false);
            auto c = go->template AddComponent<T>();
            // Must be if constexpr: Plain has no luaClassName, so an ordinary if would not compile
            // for it. The name is set while the object is still inactive, before the component
            // wakes.
            if constexpr (std::is_same_v<T, Orv::LuaBehaviour>) c->luaClassName = "Bench";
            objects.push_back(go);
            components.push_back(c);
        }
        state.ResumeTiming();
        for (auto& go : objects) go->SetActive(true);
        state.PauseTiming();
        for (auto& go : objects) engine::Object::DestroyImmediate(go);
        // Drained in every iteration so that releases queued by one batch do not pile up into a
        // later timed part.
        App().State().DrainReleases();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_WakeScriptComponents(benchmark::State& state) { Wake<Orv::LuaBehaviour>(state); }
void BM_WakePlainBehaviours(benchmark::State& state) { Wake<Plain>(state); }

BENCHMARK(BM_WakeScriptComponents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WakePlainBehaviours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
