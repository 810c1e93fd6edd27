/*
 * Runs queued jobs on threads that share one lock-guarded queue. Queueing a job wakes a waiting
 * thread, and starts another when the waiting ones are too few; a thread loops, taking the front
 * job and running it with the lock released. The busy count and the queue together decide when the
 * pool is idle, and stopping lets the threads empty the queue before they are joined.
 */
#include "ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Debug.h"

namespace engine {

namespace {

constexpr int kDefaultWorkers = 8;

struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    int maxWorkers = kDefaultWorkers;
    int maxIo = kDefaultWorkers;
    int busy = 0;
    int waiting = 0;
    bool stopping = false;

    ~Pool() { Stop(); }

    void Run() {
        std::unique_lock<std::mutex> l(lock);
        for (;;) {
            ++waiting;
            wake.wait(l, [&] { return stopping || !jobs.empty(); });
            --waiting;
            if (jobs.empty()) return;  // stopping and drained
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock that took the job off the queue, so WaitIdle cannot see
            // an empty queue with this job uncounted.
            ++busy;
            l.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                Debug::LogException(e);
            } catch (...) {
                Debug::LogException("unknown exception in a worker job", "");
            }
            // Destroys the job and what it captured before the lock is taken again, so captured
            // destructors run unlocked and before the job counts as finished.
            job = nullptr;
            l.lock();
            --busy;
            if (busy == 0 && jobs.empty()) idle.notify_all();
        }
    }

    void Stop() {
        std::vector<std::thread> toJoin;
        {
            std::lock_guard<std::mutex> l(lock);
            stopping = true;
            // The threads are taken out under the lock but joined without it, because they need
            // the lock to drain the queue.
            toJoin.swap(threads);
        }
        wake.notify_all();
        for (auto& t : toJoin)
            if (t.joinable()) t.join();
        std::lock_guard<std::mutex> l(lock);
        // Cleared after the joins, so threads started by later jobs wait for work instead of
        // leaving on an empty queue.
        stopping = false;
    }
};

Pool& P() {
    static Pool p;
    return p;
}

}  // namespace

void ThreadPool::QueueUserWorkItem(std::function<void()> job) {
    if (!job) return;
    Pool& p = P();
    {
        std::lock_guard<std::mutex> l(p.lock);
        p.jobs.push_back(std::move(job));
        // Start another thread when the queued jobs outnumber the idle threads (several jobs
        // queued before a woken thread takes one each need their own thread).
        if (static_cast<int>(p.jobs.size()) > p.waiting && static_cast<int>(p.threads.size()) < p.maxWorkers) {
            // With one thread waiting and two jobs queued, 2 > 1 starts another, up to maxWorkers.
            p.threads.emplace_back([&p] { p.Run(); });
        }
    }
    p.wake.notify_one();
}

bool ThreadPool::SetMaxThreads(int workerThreads, int ioThreads) {
    if (workerThreads < 1 || ioThreads < 1) return false;
    Pool& p = P();
    std::lock_guard<std::mutex> l(p.lock);
    // Threads beyond a lowered limit finish their current job and keep serving the queue;
    // the limit bounds how many are started.
    p.maxWorkers = workerThreads;
    p.maxIo = ioThreads;
    return true;
}

void ThreadPool::GetMaxThreads(int& workerThreads, int& ioThreads) {
    Pool& p = P();
    std::lock_guard<std::mutex> l(p.lock);
    workerThreads = p.maxWorkers;
    ioThreads = p.maxIo;
}

void ThreadPool::WaitIdle() {
    Pool& p = P();
    std::unique_lock<std::mutex> l(p.lock);
    p.idle.wait(l, [&] { return p.jobs.empty() && p.busy == 0; });
}

void ThreadPool::Shutdown() { P().Stop(); }

std::size_t ThreadPool::ThreadCount() {
    Pool& p = P();
    std::lock_guard<std::mutex> l(p.lock);
    return p.threads.size();
}

}  // namespace engine
