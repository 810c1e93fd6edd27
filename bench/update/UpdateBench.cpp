// The content manifest: parsing beside a plain split of the same bytes at LF and '|', the
// comparison of two manifests, and the clean-up of "Update" against its manifest's paths.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "update/Manifest.h"
#include "update/UpdateManager.h"

namespace {

// Builds manifest texts of a chosen size and times four jobs: parsing, a bare split of the same
// bytes, comparing two manifests, and clearing the update folder against a manifest. Texts and
// files are made before each timed loop, so the loop holds just the job itself. Entry lines have
// three fields parted by '|', and the salt changes only the second: entry 0 gets "0f00d0" with
// salt 0 and "7f00d0" with salt 7.
std::string ManifestText(int entries, int salt = 0) {
    std::string text = "version=12\ndev=1.4.0\nforce=1.3.0\n";
    for (int i = 0; i < entries; ++i) {
        text += "assets/bundles/ui/panel_" + std::to_string(i) + ".bundle|";
        text += std::to_string((i * 2654435761u) ^ static_cast<unsigned>(salt)) + "f00d" + std::to_string(i % 97) + "|";
        text += std::to_string(1000 + i % 5000) + "\n";
    }
    return text;
}

void BM_ManifestParse(benchmark::State& state) {
    const std::string text = ManifestText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A new manifest for each pass, so that no pass parses into entries left by the one
        // before. Its destruction falls inside the timed loop too.
        Orv::Manifest m;
        m.Parse(std::string_view(text));
        benchmark::DoNotOptimize(m.List->Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ManifestParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: every line split at '|' into owned texts, nothing else.
void BM_PlainSplit(benchmark::State& state) {
    const std::string text = ManifestText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> fields;
        size_t start = 0;
        while (start < text.size()) {
            size_t lf = text.find('\n', start);
            // Without a final LF the last line runs to the end of the text; start then becomes
            // size + 1 and the loop ends.
            if (lf == std::string::npos) lf = text.size();
            std::string_view line(text.data() + start, lf - start);
            // The bound is <= so that a line ending in '|' still gives its last, empty field. For
            // "a|b" f goes 0, 2, 4 and stops after two fields.
            for (size_t f = 0; f <= line.size();) {
                size_t bar = line.find('|', f);
                if (bar == std::string_view::npos) bar = line.size();
                fields.emplace_back(line.substr(f, bar - f));
                f = bar + 1;
            }
            start = lf + 1;
        }
        benchmark::DoNotOptimize(fields.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlainSplit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Half of the newer manifest's hashes are new.
void BM_DifferentInfo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto main = std::make_shared<Orv::Manifest>(), other = std::make_shared<Orv::Manifest>();
    main->Parse(std::string_view(ManifestText(n)));
    other->Parse(std::string_view(ManifestText(n / 2)));
    // Salt 7 flips the low three bits of each hash number, so these paths, 0 to n / 2 - 1, all
    // come with a hash that differs from the one in main.
    other->Parse(std::string_view(ManifestText(n / 2, 7)));
    for (auto _ : state) {
        auto diff = Orv::DiffResult::Compare(main.get(), *other);
        benchmark::DoNotOptimize(diff->Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DifferentInfo)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every file listed: the cost of listing the folder and testing each path.
void BM_DeleteInvalidInUpdate(benchmark::State& state) {
    engine::Debug::SetConsoleEcho(false);
    testsupport::TempDir tmp;
    engine::Application::SetPersistentDataPath(tmp.str());
    const int n = static_cast<int>(state.range(0));
    std::string text = "version=2\ndev=1\nforce=1\n";
    for (int i = 0; i < n; ++i) {
        // Spreads the files over 32 folders: i = 33 gives d1/f33.bin and the line
        // "d1/f33.bin|h33|1". File and line must use the same path, or the first pass would delete
        // files and leave later passes less to do.
        const std::string rel = "d" + std::to_string(i % 32) + "/f" + std::to_string(i) + ".bin";
        tmp.Write("Update/" + rel, "x");
        text += rel + "|h" + std::to_string(i) + "|1\n";
    }
    auto updates = Orv::UpdateManager::Instance();
    // The manager is shared between runs, so each run puts in a manifest that matches its own
    // temporary folder.
    updates->FromWritable = std::make_shared<Orv::Manifest>();
    updates->FromWritable->Parse(std::string_view(text));
    for (auto _ : state) updates->DeleteInvalidInUpdate();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeleteInvalidInUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
