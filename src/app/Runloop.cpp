#include "Runloop.h"

#include <exception>
#include <vector>

#include "Manager.h"
#include "engine/Debug.h"

namespace Orv {

std::atomic<std::shared_ptr<Runloop>> Runloop::s_instance;
std::atomic<bool> Runloop::s_isDestroy{false};

namespace {
// Items added before the run loop exists wait here until it is created on the main thread.
std::mutex g_earlyLock;
std::vector<RunloopObserverPtr> g_early;
}  // namespace

std::shared_ptr<Runloop> Runloop::Instance() {
    auto current = s_instance.load(std::memory_order_acquire);
    if (engine::IsAlive(current)) return current;
    if (s_isDestroy.load(std::memory_order_acquire)) return current;
    auto made = CreateManager<Runloop>("Runloop");
    if (!engine::IsAlive(s_instance.load())) s_instance.store(made, std::memory_order_release);
    return s_instance.load(std::memory_order_acquire);
}

void Runloop::Awake() {
    s_instance.store(std::static_pointer_cast<Runloop>(shared_from_this()), std::memory_order_release);
    std::vector<RunloopObserverPtr> early;
    {
        std::lock_guard<std::mutex> l(g_earlyLock);
        early.swap(g_early);
    }
    for (auto& o : early) AddObserver(o);
}

void Runloop::OnDestroy() { s_isDestroy.store(true, std::memory_order_release); }

void Runloop::Add(const RunloopObserverPtr& observer) {
    if (s_isDestroy.load(std::memory_order_acquire) || !observer) return;
    if (auto rl = s_instance.load(std::memory_order_acquire)) {
        rl->AddObserver(observer);
        return;
    }
    std::lock_guard<std::mutex> l(g_earlyLock);
    // The run loop may have been made while this thread waited for the lock.
    if (auto rl = s_instance.load(std::memory_order_acquire)) {
        rl->AddObserver(observer);
        return;
    }
    for (auto& o : g_early)
        if (o == observer) return;
    g_early.push_back(observer);
}

void Runloop::Remove(const RunloopObserverPtr& observer) {
    if (s_isDestroy.load(std::memory_order_acquire)) return;
    if (auto rl = s_instance.load(std::memory_order_acquire)) rl->RemoveObserver(observer);
}

void Runloop::AddObserver(const RunloopObserverPtr& observer) {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_queued.insert(observer.get()).second) return;  // already queued
    m_queue.push_back(observer);
}

void Runloop::RemoveObserver(const RunloopObserverPtr&) {
    // A queued observer is not withdrawn: it runs at the next drain.
    std::lock_guard<std::mutex> l(m_lock);
}

RunloopObserverPtr Runloop::Front() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_queue.empty() ? nullptr : m_queue.front();
}

RunloopObserverPtr Runloop::Pop() {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_queue.empty()) return nullptr;
    RunloopObserverPtr head = std::move(m_queue.front());
    m_queue.pop_front();
    m_queued.erase(head.get());
    return head;
}

RunloopObserverPtr Runloop::CreateObserverFromRecycle(std::type_index type) {
    std::lock_guard<std::mutex> l(m_lock);
    auto it = m_recycleDict.find(type);
    if (it == m_recycleDict.end() || it->second.empty()) return nullptr;
    RunloopObserverPtr o = std::move(it->second.front());
    it->second.pop_front();
    return o;
}

void Runloop::RecycleObserver(const RunloopObserverPtr& observer) {
    if (!observer) return;
    std::lock_guard<std::mutex> l(m_lock);
    auto& idle = m_recycleDict[std::type_index(typeid(*observer))];
    if (static_cast<int>(idle.size()) >= MaxRecycle) return;
    observer->Reset();
    idle.push_back(observer);
}

void Runloop::Drain() {
    for (;;) {
        RunloopObserverPtr head = Front();
        if (!head) return;
        try {
            head->Operate();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Runloop: an observer failed: ") + e.what());
        } catch (...) {
            engine::Debug::LogError("Runloop: an observer failed with an unknown exception");
        }
        Pop();
    }
}

std::size_t Runloop::QueuedCount() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_queue.size();
}

}  // namespace Orv
