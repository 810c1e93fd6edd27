// The word filter over 5,000 words (some beyond ASCII) on texts of 20, 200 and 2,000
// characters, exact and fuzzy, beside the filter's steps read plainly and a plain baseline: the
// text's UTF-16 round trip and one std::u16string::find per word.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "FilterWordReference.h"
#include "files/Unicode.h"
#include "native/FilterWord.h"

namespace {

const char* const kSyllables[] = {"ka", "ro", "mi", "tu", "se", "la", "no", "vi", "dü", "ñe", "жи", "漢"};

std::string Word(std::mt19937& rng, int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[rng() % std::size(kSyllables)];
    return w;
}

const std::string& List() {
    static const std::string list = [] {
        std::mt19937 rng(7);
        std::string l;
        for (int i = 0; i < 5000; ++i) {
            if (i) l += ',';
            l += Word(rng, 3 + static_cast<int>(rng() % 3));
        }
        return l;
    }();
    return list;
}

// A text of about n characters of plain words (which the list rarely holds whole).
std::string Text(int n) {
    std::mt19937 rng(11);
    std::string t;
    while (static_cast<int>(Orv::text::Utf8ToUtf16(t).size()) < n) t += Word(rng, 2) + " ";
    return t;
}

void BM_HasFilterWord(benchmark::State& state) {
    auto filter = Orv::FilterWord::WithList(List());
    const std::string text = Text(static_cast<int>(state.range(0)));
    const bool fuzzy = state.range(1) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(filter->HasFilterWord(text, fuzzy));
}

void BM_Filter(benchmark::State& state) {
    auto filter = Orv::FilterWord::WithList(List());
    const std::string text = Text(static_cast<int>(state.range(0)));
    const bool fuzzy = state.range(1) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(filter->Filter(text, fuzzy));
}

void BM_BaselineFindPerWord(benchmark::State& state) {
    std::vector<std::u16string> words;
    {
        const std::u16string all = Orv::text::Utf8ToUtf16(List());
        size_t start = 0;
        for (size_t c; (c = all.find(u',', start)) != std::u16string::npos; start = c + 1) words.push_back(all.substr(start, c - start));
        words.push_back(all.substr(start));
    }
    const std::string text = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::u16string units = Orv::text::Utf8ToUtf16(text);
        size_t found = 0;
        for (const auto& w : words) found += units.find(w) != std::u16string::npos;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(Orv::text::Utf16ToUtf8(units));
    }
}

// The filter's steps read plainly (no automaton, a search per word and unit).
void BM_PlainSteps(benchmark::State& state) {
    const auto words = filterref::Split(Orv::text::Utf8ToUtf16(List()));
    const std::string text = Text(static_cast<int>(state.range(0)));
    const bool fuzzy = state.range(1) != 0;
    for (auto _ : state) {
        const std::u16string units = Orv::text::Utf8ToUtf16(text);
        benchmark::DoNotOptimize(filterref::HasPlain(units, words, fuzzy));
        benchmark::DoNotOptimize(Orv::text::Utf16ToUtf8(filterref::FilterPlain(units, words, fuzzy)));
    }
}

}  // namespace

BENCHMARK(BM_PlainSteps)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HasFilterWord)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Filter)->ArgsProduct({{20, 200, 2000}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineFindPerWord)->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
