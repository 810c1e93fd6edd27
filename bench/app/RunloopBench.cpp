// Run-loop throughput beside a plain mutex-guarded deque of the same items.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../EngineBoot.h"
#include "app/Runloop.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace {

// The count is a plain int with no lock, so Operate must not run on two threads at once; the deque
// baseline calls it from the draining loop after the adding threads have joined. The pointer
// starts null and must be set before an item is queued.
struct Item : Orv::RunloopObserver {
    int* counter = nullptr;
    void Operate() override { ++*counter; }
};

// The engine is booted before the instance is asked for; later calls boot nothing, since
// BootEngine keeps its player in a static.
std::shared_ptr<Orv::Runloop> Loop() {
    benchsupport::BootEngine();
    return Orv::Runloop::Instance();
}

// Items are made once and queued again in each iteration, so their allocation stays out of the
// timings. The counter must outlive them.
std::vector<std::shared_ptr<Item>> MakeItems(std::size_t n, int* counter) {
    std::vector<std::shared_ptr<Item>> items(n);
    for (auto& i : items) {
        i = std::make_shared<Item>();
        i->counter = counter;
    }
    return items;
}

template <class AddFn>
void AddFromThreads(int threads, std::size_t n, AddFn add) {
    // One thread adds inline, so that case pays nothing for starting a thread; with more, starting
    // and joining are part of the measured time.
    if (threads == 1) {
        for (std::size_t i = 0; i < n; ++i) add(i);
        return;
    }
    std::vector<std::thread> ts;
    for (int t = 0; t < threads; ++t)
        ts.emplace_back([&, t] {
            // Threads take interleaved indexes, so no item is added twice: with 8 threads, thread
            // 3 adds 3, 11, 19 and so on, 12,500 of the 100,000.
            for (std::size_t i = static_cast<std::size_t>(t); i < n; i += static_cast<std::size_t>(threads)) add(i);
        });
    // Joining first means the caller drains a complete queue, and keeps the captured references
    // valid.
    for (auto& t : ts) t.join();
}

void BM_RunloopAddDrain(benchmark::State& state) {
    auto loop = Loop();
    const int threads = static_cast<int>(state.range(0));
    constexpr std::size_t kItems = 100000;
    int counter = 0;
    auto items = MakeItems(kItems, &counter);
    for (auto _ : state) {
        AddFromThreads(threads, kItems, [&](std::size_t i) { Orv::Runloop::Add(items[i]); });
        loop->Drain();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kItems));
}

void BM_PlainDequeAddDrain(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    constexpr std::size_t kItems = 100000;
    int counter = 0;
    auto items = MakeItems(kItems, &counter);
    std::mutex lock;
    std::deque<std::shared_ptr<Orv::RunloopObserver>> q;
    for (auto _ : state) {
        AddFromThreads(threads, kItems, [&](std::size_t i) {
            std::lock_guard<std::mutex> l(lock);
            q.push_back(items[i]);
        });
        for (;;) {
            std::shared_ptr<Orv::RunloopObserver> head;
            {
                std::lock_guard<std::mutex> l(lock);
                // The break also leaves the scope of the guard, so the lock is released on the way
                // out.
                if (q.empty()) break;
                head = std::move(q.front());
                q.pop_front();
            }
            // The item runs after the lock is released, so the lock covers only the queue.
            head->Operate();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kItems));
}

// Cost of draining one item with `range(0)` items queued: it must not grow with the queue.
void BM_RunloopDrainPerItem(benchmark::State& state) {
    auto loop = Loop();
    const auto queued = static_cast<std::size_t>(state.range(0));
    int counter = 0;
    auto items = MakeItems(queued, &counter);
    for (auto _ : state) {
        // Filling the queue is untimed; the clock covers Drain alone.
        state.PauseTiming();
        for (auto& i : items) Orv::Runloop::Add(i);
        state.ResumeTiming();
        loop->Drain();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * queued));
}

}  // namespace

// Wall-clock time is used because with 8 threads the adding happens outside the benchmark's own
// thread.
BENCHMARK(BM_RunloopAddDrain)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDequeAddDrain)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunloopDrainPerItem)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
