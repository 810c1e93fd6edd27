// Taking a copy of a 20-object template from the pool and giving it back, beside copying the
// template and destroying the copy each time; and destroying many scene objects, in creation
// order, which should cost time linear in their number.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../EngineBoot.h"
#include "app/PoolManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"

namespace {

// A behaviour with a few fields, as a template's objects carry.
class Part : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "BenchPart"; }
    int hits = 0;
    float speed = 1;
    std::string label = "part";
};

// A booted engine and the template: a root with 19 descendants, three levels deep, each
// object with a Part.
std::shared_ptr<engine::GameObject> Template() {
    static std::shared_ptr<engine::GameObject> tmpl = [] {
        benchsupport::BootEngine();
        engine::ComponentRegistry::Register<Part>("BenchPart")
            .Field("hits", &Part::hits)
            .Field("speed", &Part::speed)
            .Field("label", &Part::label);
        auto root = engine::GameObject::Create("Effect");
        engine::MarkTemplate(root);
        root->AddComponent<Part>();
        int made = 1;
        for (int i = 0; i < 3 && made < 20; ++i) {
            auto branch = engine::CreateChild(root, "Branch" + std::to_string(i));
            branch->AddComponent<Part>();
            ++made;
            for (int j = 0; j < 6 && made < 20; ++j, ++made)
                engine::CreateChild(branch, "Leaf" + std::to_string(j))->AddComponent<Part>();
        }
        return root;
    }();
    return tmpl;
}

void BM_InstantiateAndDestroy(benchmark::State& state) {
    auto tmpl = Template();
    for (auto _ : state) {
        auto copy = engine::Instantiate(tmpl);
        benchmark::DoNotOptimize(copy.get());
        engine::Object::DestroyImmediate(copy);
    }
    engine::ReleaseDestroyedReferences();
}
BENCHMARK(BM_InstantiateAndDestroy);

void BM_PoolSpawnAndRelease(benchmark::State& state) {
    auto tmpl = Template();
    auto pm = Orv::PoolManager::Instance();
    pm->WarmPool(tmpl, 1);
    for (auto _ : state) {
        auto copy = pm->SpawnObject(tmpl);
        benchmark::DoNotOptimize(copy.get());
        pm->ReleaseImmediate(copy);
    }
    pm->ClearPool();
}
BENCHMARK(BM_PoolSpawnAndRelease);

void BM_DestroyManyObjects(benchmark::State& state) {
    Template();  // boots the engine
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    objects.reserve(n);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < n; ++i) {
            objects.push_back(engine::GameObject::Create("Tile"));
            objects.back()->AddComponent<Part>();
        }
        state.ResumeTiming();
        for (auto& go : objects) engine::Object::DestroyImmediate(go);
        state.PauseTiming();
        objects.clear();
        engine::ReleaseDestroyedReferences();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DestroyManyObjects)->RangeMultiplier(4)->Range(1024, 16384)->Complexity();

}  // namespace

BENCHMARK_MAIN();
