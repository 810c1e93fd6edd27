#include "Runloop.h"

#include <exception>
#include <vector>

#include "Manager.h"
#include "engine/Debug.h"

namespace Orv {

std::atomic<Runloop*> Runloop::s_instance{nullptr};
std::shared_ptr<Runloop> Runloop::s_keepAlive;
std::atomic<bool> Runloop::s_isDestroy{false};

namespace {
// Items added before the run loop exists wait here until it is created on the main thread.
std::mutex g_earlyLock;
std::vector<RunloopObserverPtr> g_early;
}  // namespace

std::shared_ptr<Runloop> Runloop::Instance() {
    if (engine::IsAlive(s_keepAlive) || s_isDestroy.load(std::memory_order_acquire)) return s_keepAlive;
    CreateManager<Runloop>("Runloop");  // its wake registers it
    return s_keepAlive;
}

void Runloop::Awake() {
    // Items held before the run loop existed move into the queue before any thread can see the
    // instance, so they keep their order and their queued marks stay under one lock.
    std::lock_guard<std::mutex> early(g_earlyLock);
    {
        std::lock_guard<std::mutex> l(m_lock);
        for (auto& o : g_early) m_queue.push_back(std::move(o));
        g_early.clear();
    }
    s_keepAlive = std::static_pointer_cast<Runloop>(shared_from_this());
    s_instance.store(this, std::memory_order_release);
}

void Runloop::OnDestroy() { s_isDestroy.store(true, std::memory_order_release); }

void Runloop::Add(const RunloopObserverPtr& observer) {
    if (s_isDestroy.load(std::memory_order_acquire) || !observer) return;
    if (Runloop* rl = s_instance.load(std::memory_order_acquire)) {
        rl->AddObserver(observer);
        return;
    }
    std::unique_lock<std::mutex> l(g_earlyLock);
    // The run loop may have been made while this thread waited for the lock.
    if (Runloop* rl = s_instance.load(std::memory_order_acquire)) {
        l.unlock();
        rl->AddObserver(observer);
        return;
    }
    if (observer->m_queuedInRunloop) return;
    observer->m_queuedInRunloop = true;
    g_early.push_back(observer);
}

void Runloop::Remove(const RunloopObserverPtr& observer) {
    if (s_isDestroy.load(std::memory_order_acquire)) return;
    if (Runloop* rl = s_instance.load(std::memory_order_acquire)) rl->RemoveObserver(observer);
}

void Runloop::AddObserver(const RunloopObserverPtr& observer) {
    std::lock_guard<std::mutex> l(m_lock);
    if (observer->m_queuedInRunloop) return;  // already queued
    observer->m_queuedInRunloop = true;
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
    head->m_queuedInRunloop = false;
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

RunloopObserver* Runloop::PopAndFront(RunloopObserverPtr& popped) {
    std::lock_guard<std::mutex> l(m_lock);
    if (!m_queue.empty()) {
        popped = std::move(m_queue.front());
        m_queue.pop_front();
        popped->m_queuedInRunloop = false;
    }
    return m_queue.empty() ? nullptr : m_queue.front().get();
}

void Runloop::Drain() {
    // The head stays queued (and owned by the queue) while its Operate runs, so re-adding it
    // from its own Operate is dropped; only this thread pops.
    RunloopObserver* head = Front().get();
    while (head) {
        try {
            head->Operate();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Runloop: an observer failed: ") + e.what());
        } catch (...) {
            engine::Debug::LogError("Runloop: an observer failed with an unknown exception");
        }
        RunloopObserverPtr popped;
        head = PopAndFront(popped);
        if (s_isDestroy.load(std::memory_order_acquire)) return;  // queued items never run after that
    }
}

std::size_t Runloop::QueuedCount() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_queue.size();
}

}  // namespace Orv
