// One move of the recycling list: the scroll position steps a row's fraction at a time through
// the first screens of a list of 100, 10,000 or 1,000,000 rows of 50 px in a 400 px viewport,
// so the rows shown are the same and only the rows off screen differ. Beside it, the same
// visible-row search done as a scan of every row offset (what a move cost before).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../EngineBoot.h"
#include "engine/GameObject.h"
#include "listview/Scroller.h"

namespace {

constexpr float kRow = 50;
constexpr float kViewport = 400;
constexpr float kStep = 17;     // px per move
constexpr float kSpan = 2000;   // moves wrap within the first 2,000 px

class Rows : public listview::IScrollerDelegate {
public:
    int32_t count = 0;
    std::shared_ptr<listview::ScrollerCellView> cell;
    int32_t GetNumberOfCells(const std::shared_ptr<listview::Scroller>&) override { return count; }
    float GetCellViewSize(const std::shared_ptr<listview::Scroller>&, int32_t) override { return kRow; }
    std::shared_ptr<listview::ScrollerCellView> GetCellView(const std::shared_ptr<listview::Scroller>& s, int32_t,
                                                            int32_t) override {
        return s->GetCellView(cell);
    }
};

void BM_ListMove(benchmark::State& state) {
    benchsupport::BootEngine();
    auto go = engine::GameObject::Create("List", true);
    std::static_pointer_cast<engine::RectTransform>(go->transform())->sizeDelta = {300, kViewport};
    auto scroller = go->AddComponent<listview::Scroller>();
    auto source = std::make_shared<Rows>();
    source->count = static_cast<int32_t>(state.range(0));
    auto cellObject = engine::GameObject::Create("Cell", false);
    source->cell = cellObject->AddComponent<listview::ScrollerCellView>();
    source->cell->cellIdentifier = "row";
    scroller->SetDelegate(source);
    scroller->ReloadData();
    float position = 0;
    for (auto _ : state) {
        position += kStep;
        if (position > kSpan) position -= kSpan;
        scroller->SetScrollPosition(position);
        benchmark::DoNotOptimize(scroller->StartCellViewIndex());
    }
    state.SetItemsProcessed(state.iterations());
    engine::Object::DestroyImmediate(go);
    engine::Object::DestroyImmediate(cellObject);
}

// The visible rows found by looking at every row's offset and size.
void BM_ListMoveScanBaseline(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> offsets(n), sizes(n, kRow);
    for (std::size_t i = 0; i < n; ++i) offsets[i] = static_cast<float>(i) * kRow;
    float position = 0;
    for (auto _ : state) {
        position += kStep;
        if (position > kSpan) position -= kSpan;
        const float from = position, to = position + kViewport;
        int32_t start = -1, end = -1;
        for (std::size_t i = 0; i < n; ++i) {
            const float a = offsets[i], b = a + sizes[i];
            if (!(a < to && b > from)) continue;
            if (start < 0) start = static_cast<int32_t>(i);
            end = static_cast<int32_t>(i);
        }
        benchmark::DoNotOptimize(start);
        benchmark::DoNotOptimize(end);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ListMove)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListMoveScanBaseline)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
