/*
 * Moves work between threads: RunAsync hands an action to the engine's thread pool, while
 * RunOnMainThread appends it to a locked backlog that Update drains. The queue is static, so
 * actions queued before an instance exists wait for its first Update.
 */
#include "AsyncDispatcher.h"

#include <exception>

#include "Manager.h"
#include "engine/Debug.h"
#include "engine/ThreadPool.h"

namespace Orv {

std::shared_ptr<AsyncDispatcher> AsyncDispatcher::_instance;
std::atomic<bool> AsyncDispatcher::_queued{false};
std::mutex AsyncDispatcher::_lock;
std::vector<AsyncDispatcher::Action> AsyncDispatcher::_backlog = [] {
    std::vector<Action> v;
    v.reserve(8);
    return v;
}();
std::vector<AsyncDispatcher::Action> AsyncDispatcher::_actions = [] {
    std::vector<Action> v;
    v.reserve(8);
    return v;
}();

void AsyncDispatcher::Initialize() {
    if (engine::IsAlive(_instance)) return;
    ManagerInstance(_instance, "AsyncDispatcher");
}

void AsyncDispatcher::Awake() { _instance = std::static_pointer_cast<AsyncDispatcher>(shared_from_this()); }

void AsyncDispatcher::RunAsync(Action action) {
    if (action) engine::ThreadPool::QueueUserWorkItem(std::move(action));
}

void AsyncDispatcher::RunAsync(std::function<void(std::any)> action, std::any state) {
    if (!action) return;
    engine::ThreadPool::QueueUserWorkItem([action = std::move(action), state = std::move(state)] { action(state); });
}

void AsyncDispatcher::RunOnMainThread(Action action) {
    std::lock_guard<std::mutex> l(_lock);
    _backlog.push_back(std::move(action));
    _queued.store(true, std::memory_order_release);
}

void AsyncDispatcher::Update() {
    if (!_queued.load(std::memory_order_acquire)) return;
    {
        std::lock_guard<std::mutex> l(_lock);
        // The last pass left _actions empty, so the swap takes the whole backlog and leaves an
        // empty one. The actions then run outside the lock: one that calls RunOnMainThread does
        // not deadlock, and what it queues waits for the next Update.
        std::swap(_backlog, _actions);
        // Cleared under the lock, since a push landing between the swap and a later clear would
        // lose its flag and wait until another action is queued.
        _queued.store(false, std::memory_order_release);
    }
    for (auto& action : _actions) {
        try {
            if (action) action();
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("An exception occurred while dispatching an action on the main thread: ") +
                                    engine::Debug::ExceptionText(e));
        } catch (...) {
            engine::Debug::LogError("An exception occurred while dispatching an action on the main thread: unknown exception");
        }
    }
    _actions.clear();
}

}  // namespace Orv
