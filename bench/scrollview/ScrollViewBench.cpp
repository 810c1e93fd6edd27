// One step of the map view: a pan drag, or a pinch drag, each followed by a frame (the late
// update with its movement notice and the position veto), over a content of 0 or 10,000
// children; beside it, the same drag and frame of a plain scroll view. The cost should not grow
// with the content's children.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../EngineBoot.h"
#include "engine/GameObject.h"
#include "engine/ui/PointerEventData.h"
#include "widgets/GestureScrollRect.h"

namespace {

// Make builds a scroll view of the asked type with its content and children, and each benchmark
// then begins a drag once and times pointer moves, each followed by an engine step. The drag is
// never ended inside the loop, so each iteration measures a move in mid-drag. The root is
// destroyed at the end because the engine is shared by the whole process, and leftover children
// would otherwise weigh on the benchmarks that follow.
struct View {
    std::shared_ptr<engine::GameObject> root;
    std::shared_ptr<engine::ui::ScrollRect> scroll;
};

template <class T>
View Make(int children) {
    benchsupport::BootEngine();
    auto go = engine::GameObject::Create("Map", true);
    // Kept inactive while it is put together, so that the view is switched on only once its
    // content is set.
    go->SetActive(false);
    auto rt = std::static_pointer_cast<engine::RectTransform>(go->transform());
    rt->sizeDelta = {400, 300};
    rt->pivot = {0, 1};
    auto content = engine::GameObject::Create("Content", true);
    content->transform()->SetParent(go->transform(), false);
    auto crt = std::static_pointer_cast<engine::RectTransform>(content->transform());
    // Ten times the view's 400 by 300 on both axes, which leaves room to scroll either way.
    crt->sizeDelta = {4000, 3000};
    for (int i = 0; i < children; ++i) {
        auto c = engine::GameObject::Create("Building", true);
        c->transform()->SetParent(content->transform(), false);
    }
    auto s = go->AddComponent<T>();
    s->content = crt;
    go->SetActive(true);
    return {go, s};
}

std::shared_ptr<engine::PointerEventData> Pointer(int id, float x, float y) {
    auto e = std::make_shared<engine::PointerEventData>();
    e->pointerId = id;
    e->position = {x, y};
    return e;
}

void BM_MapViewPan(benchmark::State& state) {
    View v = Make<Orv::GestureScrollRect>(static_cast<int>(state.range(0)));
    // The downcast is valid because Make was given this very type and stored that component in the
    // view.
    auto view = std::static_pointer_cast<Orv::GestureScrollRect>(v.scroll);
    // A handler is set so that the timed frame has one to call; it does no work of its own and
    // gives a constant answer.
    view->OnPositionChange = Orv::GestureScrollRect::OnPositionChangeDelegate::FromFunction([] { return true; });
    auto p = Pointer(1, 0, 0);
    view->OnBeginDrag(p);
    float x = 0;
    for (auto _ : state) {
        // The pointer goes 7, 14 and so on up to 504, which is past 500, so the next move jumps
        // back to 0. The position thus stays bounded however many iterations run, and y at half of
        // x moves both axes.
        x = x > 500 ? 0 : x + 7;
        p->position = {x, x * 0.5f};
        view->OnDrag(p);
        benchsupport::BootEngine().Step(1.0f / 60);
    }
    engine::Object::DestroyImmediate(v.root);
}

void BM_MapViewPinch(benchmark::State& state) {
    View v = Make<Orv::GestureScrollRect>(static_cast<int>(state.range(0)));
    auto view = std::static_pointer_cast<Orv::GestureScrollRect>(v.scroll);
    view->MinScale = 0.5f;
    view->MaxScale = 3;
    // Two pointers with different ids make the pinch. The first stays at the origin, so the second
    // one's x is the distance between them.
    auto a = Pointer(1, 0, 0), b = Pointer(2, 100, 0);
    view->OnBeginDrag(a);
    view->OnBeginDrag(b);
    float d = 100;
    for (auto _ : state) {
        // From 100 the distance grows by 13 to 308, then drops to 60 and climbs to 307 before
        // dropping again, so the loop covers both spreading and a sudden closing of the fingers.
        d = d > 300 ? 60 : d + 13;
        b->position = {d, 0};
        view->OnDrag(b);
        benchsupport::BootEngine().Step(1.0f / 60);
    }
    engine::Object::DestroyImmediate(v.root);
}

void BM_PlainScrollViewDrag(benchmark::State& state) {
    View v = Make<engine::ui::ScrollRect>(static_cast<int>(state.range(0)));
    auto p = Pointer(0, 0, 0);
    v.scroll->OnBeginDrag(p);
    float x = 0;
    for (auto _ : state) {
        // The same path as in the map view's pan, so the two results differ by the view's type and
        // not by the movement.
        x = x > 500 ? 0 : x + 7;
        p->position = {x, x * 0.5f};
        v.scroll->OnDrag(p);
        benchsupport::BootEngine().Step(1.0f / 60);
    }
    engine::Object::DestroyImmediate(v.root);
}

BENCHMARK(BM_MapViewPan)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapViewPinch)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScrollViewDrag)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
