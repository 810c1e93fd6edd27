/*
 * Queues callbacks under a mutex and runs them in posting order on whichever thread calls Drain.
 * The same state records which thread counts as the main one.
 */
#include "MainThreadContext.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Debug.h"

namespace engine {

namespace {
struct ContextState {
    std::mutex lock;
    std::vector<std::function<void()>> pending;
    // Until BindCurrentThread is called, the thread that first touches this state counts as the
    // main one.
    std::thread::id mainThread = std::this_thread::get_id();
};
ContextState& S() {
    static ContextState* s = new ContextState();  // workers may post during exit
    return *s;
}
}  // namespace

void MainThreadContext::Post(std::function<void()> callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(S().lock);
    S().pending.push_back(std::move(callback));
}

bool MainThreadContext::IsMainThread() { return std::this_thread::get_id() == S().mainThread; }

void MainThreadContext::BindCurrentThread() {
    std::lock_guard<std::mutex> lock(S().lock);
    S().mainThread = std::this_thread::get_id();
}

void MainThreadContext::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        // Taking the queue out lets callbacks run without the lock; one that calls Post would
        // otherwise block on the mutex its own thread holds.
        batch.swap(S().pending);
    }
    // Posts made while this batch runs wait for the next drain.
    for (auto& cb : batch) {
        // Catching per callback keeps one failure from dropping the rest of the batch.
        try {
            cb();
        } catch (const std::exception& e) {
            Debug::LogException(e);
        } catch (...) {
            Debug::LogException("unknown exception in a posted callback", "");
        }
    }
}

}  // namespace engine
