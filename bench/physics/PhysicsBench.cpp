// A ray cast through a field of box colliders (each under a parent, as scene objects are),
// beside the same slab tests over a plain array of boxes; and one fixed step of many running
// tweens, beside setting the same values in a loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../EngineBoot.h"
#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "tween/Tween.h"

namespace {

void Boot() { benchsupport::BootEngine(); }

struct Box {
    engine::Vector3 lo, hi;
};

// n boxes on a grid in the plane z = 10, under 100 parents; the ray goes to the last one.
struct Field {
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    std::vector<Box> boxes;
    explicit Field(int n) {
        Boot();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        std::vector<std::shared_ptr<engine::GameObject>> parents;
        for (int i = 0; i < 100; ++i) parents.push_back(engine::GameObject::Create("group"));
        for (int i = 0; i < n; ++i) {
            const engine::Vector3 at(static_cast<float>(i % side) * 2, static_cast<float>(i / side) * 2, 10);
            auto go = engine::GameObject::Create("box");
            go->transform()->SetParent(parents[static_cast<std::size_t>(i % 100)]->transform(), false);
            go->transform()->SetLocalPosition(at);
            go->AddComponent<engine::BoxCollider>();
            objects.push_back(go);
            boxes.push_back({at - engine::Vector3(0.5f, 0.5f, 0.5f), at + engine::Vector3(0.5f, 0.5f, 0.5f)});
        }
        for (auto& p : parents) objects.push_back(p);
    }
    ~Field() {
        for (auto& go : objects) engine::Object::DestroyImmediate(go);
    }
    engine::Ray Target() const {
        const auto& b = boxes.back();
        return engine::Ray({(b.lo.x + b.hi.x) / 2, (b.lo.y + b.hi.y) / 2, 0}, {0, 0, 1});
    }
};

void BM_PhysicsRaycast(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    const engine::Ray ray = field.Target();
    engine::RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(engine::Physics::Raycast(ray, hit));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: the slab test alone, over axis-aligned boxes already in world space.
void BM_PlainSlabTests(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    const engine::Ray ray = field.Target();
    for (auto _ : state) {
        float best = std::numeric_limits<float>::infinity();
        for (const Box& b : field.boxes) {
            const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
            const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
            const float lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
            float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i) {
                if (d[i] == 0) {
                    miss = o[i] < lo[i] || o[i] > hi[i];
                    continue;
                }
                float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
            }
            if (!miss && enter <= leave && enter >= 0) best = std::min(best, enter);
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_PhysicsRaycast)->Arg(100)->Arg(10000);
BENCHMARK(BM_PlainSlabTests)->Arg(100)->Arg(10000);

// n endless fixed-step tweens, one step each iteration.
void BM_TweenFixedStep(benchmark::State& state) {
    Boot();
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n);
    std::vector<std::shared_ptr<tween::Tween>> tweens;
    for (std::size_t i = 0; i < n; ++i) {
        auto t = tween::Tween::To([&values, i] { return values[i]; }, [&values, i](float v) { values[i] = v; }, 1, 1);
        t->SetLoops(-1).SetUpdate(tween::UpdateType::Fixed);
        tweens.push_back(t);
    }
    for (auto _ : state) tween::Tween::StepFixed(0.02f);
    for (auto& t : tweens) t->Kill();
    tween::Tween::StepFixed(0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baseline: the same eased values set in a plain loop.
void BM_PlainEasedLoop(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n), elapsed(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            elapsed[i] += 0.02f;
            if (elapsed[i] >= 1) elapsed[i] -= 1;
            values[i] = tween::Evaluate(tween::Ease::OutQuad, elapsed[i]);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TweenFixedStep)->Arg(1000);
BENCHMARK(BM_PlainEasedLoop)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
