// One move of the recycling list: the scroll position steps a row's fraction at a time through
// the first screens of a list of 100, 10,000 or 1,000,000 rows of 50 px in a 400 px viewport,
// so the rows shown are the same and only the rows off screen differ. Beside it, the same
// visible-row search done as a scan of every row offset (what a move cost before), and a frame
// of such a list on a scroll view being dragged and then gliding.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../EngineBoot.h"
#include "engine/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"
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

// A frame of a list on a scroll view being dragged (half the frames) or gliding: the drag
// event, then the frame whose late update moves the content and tells the list.
void BM_ListDragAndGlideFrame(benchmark::State& state) {
    auto& player = benchsupport::BootEngine();
    auto go = engine::GameObject::Create("List", true);
    go->SetActive(false);
    std::static_pointer_cast<engine::RectTransform>(go->transform())->sizeDelta = {300, kViewport};
    auto scroll = go->AddComponent<engine::ui::ScrollRect>();
    auto content = engine::GameObject::Create("Content", true);
    content->transform()->SetParent(go->transform(), false);
    scroll->content = std::static_pointer_cast<engine::RectTransform>(content->transform());
    scroll->content->anchorMin = scroll->content->anchorMax = {0, 1};
    scroll->content->pivot = {0, 1};
    scroll->horizontal = false;
    auto scroller = go->AddComponent<listview::Scroller>();
    go->SetActive(true);
    auto source = std::make_shared<Rows>();
    source->count = static_cast<int32_t>(state.range(0));
    auto cellObject = engine::GameObject::Create("Cell", false);
    source->cell = cellObject->AddComponent<listview::ScrollerCellView>();
    scroller->SetDelegate(source);
    scroller->ReloadData();
    auto pointer = std::make_shared<engine::PointerEventData>();
    int frame = 0;
    for (auto _ : state) {
        const int phase = frame++ % 60;
        if (phase == 0) {
            scroll->SetContentPosition({0, 0});
            pointer->position = {0, 0};
            scroll->OnBeginDrag(pointer);
        } else if (phase < 30) {
            pointer->position = {0, pointer->position.y + 20};
            scroll->OnDrag(pointer);
        } else if (phase == 30) {
            scroll->OnEndDrag(pointer);
        }
        player.Step(1.0f / 60);
        benchmark::DoNotOptimize(scroller->StartCellViewIndex());
    }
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
BENCHMARK(BM_ListDragAndGlideFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListMoveScanBaseline)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
