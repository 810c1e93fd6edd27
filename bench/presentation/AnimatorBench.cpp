// One frame of 500 panels whose animator control watches a played state for its end, beside
// the same 500 animators alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "presentation/AnimatorCtrl.h"

namespace {

// Both benchmarks run through Frames, which builds the panels untimed, starts "Show" on each and
// then times one driver step per iteration. The flag decides only whether an AnimatorCtrl is added
// and given the play call or the Animator is played directly, so the gap between the two results
// is what the control adds.
constexpr int kPanels = 500;

std::shared_ptr<engine::AnimatorController> PanelController() {
    std::string error;
    // A long looping state, so the played state never ends while the benchmark runs.
    return engine::AnimatorController::FromJson(nlohmann::json::parse(R"({"layers": [{"defaultState": "Idle",
        "states": [{"name": "Idle", "length": 1, "loop": true},
                   {"name": "Show", "length": 1e9, "events": [{"time": 1e8, "message": "OnShowEndEvent"}]},
                   {"name": "Hide", "length": 0.25}],
        "transitions": [{"trigger": "Show", "to": "Show"}, {"trigger": "Hide", "to": "Hide"}]}]})"),
                                                error);
}

// One controller object serves all the animators, and the panels vector holds a reference to each
// object until the timing is over.
void Frames(benchmark::State& state, bool withCtrl) {
    testsupport::FrameDriver driver;
    auto controller = PanelController();
    std::vector<std::shared_ptr<engine::GameObject>> panels;
    for (int i = 0; i < kPanels; ++i) {
        auto go = engine::GameObject::Create("Panel" + std::to_string(i), true);
        auto animator = go->AddComponent<engine::Animator>();
        animator->SetController(controller);
        if (withCtrl) go->AddComponent<AnimatorCtrl>()->Play("Show", 0);
        else animator->Play("Show", 0);
        panels.push_back(go);
    }
    // An untimed step first, so that work done once in the first frame after the play calls stays
    // out of the measurement.
    driver.Step();
    for (auto _ : state) driver.Step();
    // Counted in panels, not frames: 200 iterations are reported as 100,000 items, which makes the
    // rate a cost per panel.
    state.SetItemsProcessed(state.iterations() * kPanels);
}

void BM_FrameOfAnimatorCtrlPanels(benchmark::State& state) { Frames(state, true); }
void BM_FrameOfAnimatorsAlone(benchmark::State& state) { Frames(state, false); }

}  // namespace

BENCHMARK(BM_FrameOfAnimatorCtrlPanels);
BENCHMARK(BM_FrameOfAnimatorsAlone);
BENCHMARK_MAIN();
