// Links in a text: idle frames of a built HyperlinkText, and rebuilds (the link rewrite and the
// mesh with the links' boxes) of 10,000 characters with 200 links, beside a plain text of the
// same drawn characters. The argument is the number of characters (a link in every 50).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../EngineBoot.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "widgets/TextWidgets.h"

namespace {

// `chars` characters of text with one link in every 50 characters (mark-up included).
std::string LinkedText(int chars) {
    std::string out;
    for (int i = 0; static_cast<int>(out.size()) + 50 <= chars; ++i) {
        std::string block = "<a href=https://example.com/" + std::to_string(i) + ">link</a> ";
        while (block.size() < 50) block += block.size() % 5 == 4 ? ' ' : 'w';
        out += block;
    }
    return out;
}

template <class T>
std::shared_ptr<T> Make(const std::string& text) {
    auto go = engine::GameObject::Create("Bench", true);
    std::static_pointer_cast<engine::RectTransform>(go->transform())->sizeDelta = {2000, 1000};
    auto t = go->AddComponent<T>();
    t->SetText(text);
    t->Rebuild();
    return t;
}

template <class T>
void Rebuild(benchmark::State& state) {
    benchsupport::BootEngine();
    const std::string text = LinkedText(static_cast<int>(state.range(0)));
    // The plain text draws what the link text draws: its rewrite.
    auto link = Make<HyperlinkText>(text);
    auto t = std::is_same_v<T, HyperlinkText> ? std::static_pointer_cast<engine::ui::Text>(link)
                                               : std::static_pointer_cast<engine::ui::Text>(Make<engine::ui::Text>(link->colorAddedStr));
    for (auto _ : state) {
        t->SetVerticesDirty();
        t->Rebuild();
        benchmark::DoNotOptimize(t->mesh().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Object::DestroyImmediate(link->gameObject());
    engine::Object::DestroyImmediate(t->gameObject());
}

template <class T>
void IdleFrame(benchmark::State& state) {
    auto& player = benchsupport::BootEngine();
    auto t = Make<T>(LinkedText(10000));
    player.Step(1.0f / 60);
    const int builds = t->rebuildCount();
    for (auto _ : state) player.Step(1.0f / 60);
    if (t->rebuildCount() != builds) state.SkipWithError("an idle frame rebuilt the text");
    engine::Object::DestroyImmediate(t->gameObject());
}

// The rewrite alone (no mesh).
void BM_HyperlinkRewrite(benchmark::State& state) {
    benchsupport::BootEngine();
    const std::string text = LinkedText(static_cast<int>(state.range(0)));
    auto link = Make<HyperlinkText>("");
    for (auto _ : state) benchmark::DoNotOptimize(link->GetDealedText(text).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    engine::Object::DestroyImmediate(link->gameObject());
}

void BM_HyperlinkTextRebuild(benchmark::State& s) { Rebuild<HyperlinkText>(s); }
void BM_PlainTextRebuild(benchmark::State& s) { Rebuild<engine::ui::Text>(s); }
void BM_HyperlinkTextIdleFrame(benchmark::State& s) { IdleFrame<HyperlinkText>(s); }
void BM_PlainTextIdleFrame(benchmark::State& s) { IdleFrame<engine::ui::Text>(s); }

}  // namespace

BENCHMARK(BM_HyperlinkRewrite)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HyperlinkTextRebuild)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTextRebuild)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HyperlinkTextIdleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTextIdleFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
