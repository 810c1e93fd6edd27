// One dragged frame of a page scroller that fades and shrinks its pages (mCrossFade and
// mDoScale), over 10, 1,000 and 100,000 pages: the pages off screen should cost nothing, so the
// three run alike. A frame is a pointer move of 37 px through the list's scroll view and one
// engine step (the list follows the content, asks for pages coming in, works out the distances;
// the scroller fades and scales the three or four pages shown).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"
#include "listview/LoopListView.h"
#include "widgets/PageScroller.h"
#include "widgets/WidgetTypes.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::ui::UIInput;
using listview::LoopListView;

std::shared_ptr<RectTransform> Rect(const std::shared_ptr<GameObject>& go) {
    return std::static_pointer_cast<RectTransform>(go->transform());
}

void DragFrame(benchmark::State& state) {
    testsupport::FrameDriver frames;
    Orv::RegisterWidgetTypes();
    UIInput::Reset();
    auto page = GameObject::Create("Page", true);
    Rect(page)->sizeDelta = {300, 400};
    page->AddComponent<listview::LoopListViewItem>();
    page->AddComponent<engine::ui::Image>();
    page->AddComponent<engine::CanvasGroup>();
    auto picture = engine::CreateChild(page, "Picture", true);
    picture->AddComponent<engine::ui::RawImage>();
    engine::CreateChild(engine::CreateChild(page, "Title", true), "Icon", true)->AddComponent<engine::ui::Image>();
    engine::MarkTemplate(page);

    auto listGo = GameObject::Create("List", true);
    Rect(listGo)->sizeDelta = {900, 400};
    Rect(listGo)->pivot = {0, 1};
    listGo->AddComponent<engine::ui::ScrollRect>();
    auto list = listGo->AddComponent<LoopListView>();
    list->arrangement = LoopListView::Arrangement::LeftToRight;
    list->itemSnapEnable = true;
    list->itemPrefabs = {page};
    auto host = GameObject::Create("Scroller", false);
    auto scroller = host->AddComponent<Orv::PageScroller>();
    scroller->mLoopListView = list;
    scroller->mPageCount = static_cast<int32_t>(state.range(0));
    scroller->mCrossFade = scroller->mDoScale = true;
    scroller->mOnGetItemByIndex = Orv::PageScroller::GetItemByIndex::FromFunction(
        [](std::shared_ptr<LoopListView> v, int32_t) { return v->NewListViewItem("Page"); });
    host->SetActive(true);
    frames.Step();

    // Across the whole list, then back to the start, pressing again.
    const float end = 300.0f * static_cast<float>(state.range(0)) - 900.0f - 40.0f;
    float x = 0;
    auto press = [&] {
        list->SetScrollPosition(0);
        x = 500;
        UIInput::Press(listGo, {x, -100});
        x -= 20;
        UIInput::Move(listGo, {x, -100});  // the drag begins
    };
    press();
    int64_t frameCount = 0;
    for (auto _ : state) {
        if (list->ScrollPosition() >= end) {
            state.PauseTiming();
            UIInput::Release(listGo, {x, -100});
            press();
            state.ResumeTiming();
        }
        x -= 37;
        UIInput::Move(listGo, {x, -100});
        frames.Step();
        ++frameCount;
    }
    state.counters["shown"] = list->ShownItemCount();
    benchmark::DoNotOptimize(frameCount);
}

}  // namespace

BENCHMARK(DragFrame)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
