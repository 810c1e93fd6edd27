#pragma once
// The main-thread work queue. Any thread hands it a RunloopObserver; the main thread runs
// every queued item's Operate in its next per-frame update.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"

namespace Orv {

class RunloopObserver {
public:
    virtual ~RunloopObserver() = default;
    // The work to do on the main thread.
    virtual void Operate() {}
    // Back to a blank state before the reuse pool keeps the item.
    virtual void Reset() {}
    virtual std::string ToString() const { return "Orv.RunloopObserver"; }

private:
    friend class Runloop;
    // Set while the object is in the run loop's queue (the head keeps it while it runs), under
    // the run loop's lock: the identity test for duplicates in constant time.
    bool m_queuedInRunloop = false;
};

using RunloopObserverPtr = std::shared_ptr<RunloopObserver>;

class Runloop : public engine::Behaviour {
public:
    static constexpr int MaxRecycle = 64;

    std::string GetTypeName() const override { return "Runloop"; }

    // The accessor of the manager convention; main thread only.
    static std::shared_ptr<Runloop> Instance();
    // Any thread. Dropped when the run loop is destroyed, for null, and when that same object
    // is already queued. Before the run loop exists, items are held until it is created.
    static void Add(const RunloopObserverPtr& observer);
    static void Remove(const RunloopObserverPtr& observer);
    // An idle observer of exactly type T from the reuse pool, or a new T; null once destroyed.
    template <class T>
    static std::shared_ptr<T> Create() {
        if (s_isDestroy.load(std::memory_order_acquire)) return nullptr;
        if (Runloop* rl = s_instance.load(std::memory_order_acquire))
            if (auto o = rl->CreateObserverFromRecycle(typeid(T))) return std::static_pointer_cast<T>(o);
        return std::make_shared<T>();
    }
    static bool IsDestroyed() { return s_isDestroy.load(std::memory_order_acquire); }

    void AddObserver(const RunloopObserverPtr& observer);
    void RemoveObserver(const RunloopObserverPtr& observer);
    RunloopObserverPtr Front();
    RunloopObserverPtr Pop();
    RunloopObserverPtr CreateObserverFromRecycle(std::type_index type);
    void RecycleObserver(const RunloopObserverPtr& observer);

    // Runs queued items until the queue is empty (the per-frame update does this).
    void Drain();
    std::size_t QueuedCount();

protected:
    void Awake() override;
    void Update() override { Drain(); }
    void OnDestroy() override;

private:
    // Read by any thread without the lock. The component is never freed once made (s_keepAlive
    // holds it for the rest of the process), so the raw pointer stays valid.
    static std::atomic<Runloop*> s_instance;
    static std::shared_ptr<Runloop> s_keepAlive;
    static std::atomic<bool> s_isDestroy;

    // Pops the head that just ran and returns the next one (null when the queue is empty), in one
    // locked step; `popped` receives the popped item so it is released outside the lock.
    RunloopObserver* PopAndFront(RunloopObserverPtr& popped);

    std::mutex m_lock;
    std::deque<RunloopObserverPtr> m_queue;
    std::unordered_map<std::type_index, std::deque<RunloopObserverPtr>> m_recycleDict;
};

}  // namespace Orv
