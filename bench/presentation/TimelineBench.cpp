// A cached TimelineUnit.Switch of a 100-track timeline (two clips a track) beside building the
// same two maps directly from the timeline's outputs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/PlayableDirector.h"
#include "presentation/TimelineUnit.h"

namespace {

// Timeline builds the same input for both benchmarks. One stores it in a unit under a name and
// switches to that name again and again; the other walks the outputs and fills fresh maps in each
// iteration. The timeline itself is built before either loop, so its construction is not timed.
constexpr int kTracks = 100;

std::shared_ptr<engine::PlayableAsset> Timeline() {
    auto t = std::make_shared<engine::PlayableAsset>(10.0, "null");
    for (int i = 0; i < kTracks; ++i) {
        // The index keeps the track names distinct, from Track0 to Track99, since the results are
        // keyed by name.
        auto track = std::make_shared<engine::TrackAsset>("Track" + std::to_string(i));
        track->clips.push_back({"in", std::make_shared<engine::PlayableAsset>(1.0, "null")});
        // A clip with no asset, so the maps also carry a null value beside a real one.
        track->clips.push_back({"out", nullptr});
        t->AddTrack(track);
    }
    return t;
}

void BM_CachedSwitch(benchmark::State& state) {
    testsupport::FrameDriver driver;
    auto director = engine::GameObject::Create("Director", true)->AddComponent<engine::PlayableDirector>();
    TimelineUnit unit;
    unit.Init(director);
    unit.playables->Set("Intro", Timeline());
    for (auto _ : state) {
        unit.Switch("Intro");
        benchmark::DoNotOptimize(unit.clips->Count());
    }
}

void BM_MapsBuiltDirectly(benchmark::State& state) {
    auto timeline = Timeline();
    for (auto _ : state) {
        auto bindings = std::make_shared<PlayableBindingMap>();
        auto clips = std::make_shared<TrackClipMap>();
        for (const auto& output : timeline->outputs()) {
            bindings->Add(output->streamName, output);
            auto map = std::make_shared<PlayableAssetMap>();
            // The cast is unchecked and holds because Timeline adds nothing but TrackAsset
            // objects; a source object of another type here would be undefined behaviour.
            for (const auto& clip : static_cast<engine::TrackAsset&>(*output->sourceObject).clips)
                map->Add(clip.displayName, clip.asset);
            clips->Set(output->streamName, map);
        }
        benchmark::DoNotOptimize(clips->Count());
    }
}

}  // namespace

BENCHMARK(BM_CachedSwitch);
BENCHMARK(BM_MapsBuiltDirectly);
BENCHMARK_MAIN();
