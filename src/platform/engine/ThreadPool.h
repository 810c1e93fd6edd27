#pragma once
// The worker pool. Jobs must not touch engine objects or scripts; they hand results to the
// main thread. The limits are settable; threads start on demand up to the worker limit.
#include <cstddef>
#include <functional>

namespace engine {

class ThreadPool {
public:
    static void QueueUserWorkItem(std::function<void()> job);
    static bool SetMaxThreads(int workerThreads, int ioThreads);
    static void GetMaxThreads(int& workerThreads, int& ioThreads);
    // Blocks until every queued job has finished (tests and shutdown).
    static void WaitIdle();
    // Finishes queued jobs and stops the threads; later jobs start them again.
    static void Shutdown();
    static std::size_t ThreadCount();
};

}  // namespace engine
