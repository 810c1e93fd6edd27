#pragma once
// Awaitable results. A Task<T> is a handle on a shared state that is pending until its Promise
// sets a result or a fault; it completes once, and every handle then reads the same outcome.
// Engine routines await a task by yielding its wait (a named local, see engine/Routine.h):
//
//   tasks::Task<std::shared_ptr<Sprite>> t = AssetsUtils::LoadSpriteAsync(path, true, false);
//   if (!t.IsCompleted()) {
//       engine::Yield wait = t.Wait();   // evaluated once per frame, in the update phase
//       co_yield wait;
//   }
//   auto sprite = t.Result();           // rethrows the fault of a faulted task
//
// A task body written as a routine runs with Run: its first step inside the call, on the
// host behaviour's frames after that; it sets the result through the promise (at its end, or
// later from a callback it registered), and a body that throws faults its task instead of reaching
// the engine's log; a host destroyed first stops the body and leaves its task pending. Main
// thread only: nothing here takes a lock.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace tasks {

template <class T>
class Promise;
template <class T>
class Task;

namespace detail {
template <class T>
struct State {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    // Continuations get the task as an argument instead of holding it, so that a task that
    // never completes is not kept alive by its own continuations.
    std::vector<std::function<void(const Task<T>&)>> continuations;
};
}  // namespace detail

template <class T>
class Task {
public:
    // An empty handle: not valid, never completes.
    Task() = default;

    static Task FromResult(T value) {
        Promise<T> p;
        p.SetResult(std::move(value));
        return p.GetTask();
    }

    bool valid() const { return m_state != nullptr; }
    bool IsCompleted() const { return m_state && m_state->done; }
    bool IsFaulted() const { return IsCompleted() && m_state->error != nullptr; }

    // The result of a completed task; a faulted task rethrows its fault, a pending one throws
    // std::logic_error.
    const T& Result() const {
        if (!IsCompleted()) throw std::logic_error("the task has not completed");
        if (m_state->error) std::rethrow_exception(m_state->error);
        return *m_state->value;
    }
    std::exception_ptr Error() const { return IsCompleted() ? m_state->error : nullptr; }

    // A routine wait that ends once the task has completed (at once for a completed task).
    engine::Yield Wait() const {
        auto state = m_state;
        return engine::Yield::Until([state] { return !state || state->done; });
    }

    // Calls f with the task when it completes: at once when it already has, else from inside
    // the promise's SetResult or SetException, in the order added.
    void OnCompleted(std::function<void(const Task&)> f) const {
        if (!m_state) return;
        if (m_state->done) f(*this);
        else m_state->continuations.push_back(std::move(f));
    }

    // The identity of the shared state (opaque script values hold it).
    std::shared_ptr<void> Handle() const { return m_state; }

private:
    friend class Promise<T>;
    explicit Task(std::shared_ptr<detail::State<T>> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::State<T>> m_state;
};

template <class T>
class Promise {
public:
    Promise() : m_state(std::make_shared<detail::State<T>>()) {}

    Task<T> GetTask() const { return Task<T>(m_state); }
    bool IsDone() const { return m_state->done; }

    // The first outcome set wins; later ones are ignored.
    void SetResult(T value) {
        if (m_state->done) return;
        m_state->value = std::move(value);
        Finish();
    }
    void SetException(std::exception_ptr error) {
        if (m_state->done) return;
        m_state->error = std::move(error);
        Finish();
    }

private:
    void Finish() {
        m_state->done = true;
        auto pending = std::move(m_state->continuations);
        m_state->continuations.clear();
        const Task<T> task(m_state);
        for (auto& f : pending) f(task);
    }

    std::shared_ptr<detail::State<T>> m_state;
};

// A task that completes when `from` does: with `from`'s value mapped by `map`, or with its
// fault (a throwing map faults it too).
template <class T, class U, class Map>
Task<T> Then(const Task<U>& from, Map map) {
    Promise<T> promise;
    from.OnCompleted([promise, map](const Task<U>& done) mutable {
        try {
            promise.SetResult(map(done.Result()));
        } catch (...) {
            promise.SetException(std::current_exception());
        }
    });
    return promise.GetTask();
}

// Completes `promise` with `from`'s outcome once `from` completes.
template <class T>
void Forward(const Task<T>& from, Promise<T> promise) {
    from.OnCompleted([promise](const Task<T>& done) mutable {
        if (done.IsFaulted()) promise.SetException(done.Error());
        else promise.SetResult(done.Result());
    });
}

namespace detail {
// A routine body as an enumerator that faults its promise when a step throws. The body sets
// the result itself, at its end or later from a callback it registered.
template <class T>
class TaskRoutine final : public engine::IEnumerator {
public:
    TaskRoutine(Promise<T> promise, engine::Coroutine body) : m_promise(std::move(promise)), m_body(std::move(body)) {}

    bool MoveNext() override {
        if (m_finished) return false;
        try {
            const bool more = m_body.MoveNext();
            m_finished = !more;
            return more;
        } catch (...) {
            m_finished = true;
            m_promise.SetException(std::current_exception());
            return false;
        }
    }
    engine::Yield Current() const override { return m_body.Current(); }
    void Reset() override { throw std::logic_error("a task routine cannot be reset"); }

private:
    Promise<T> m_promise;
    engine::Coroutine m_body;
    bool m_finished = false;
};
}  // namespace detail

// Runs `body` on `host` as the task of `promise` (the body sets the result through its own
// copy of the promise). Without a live host the task faults at once.
template <class T>
Task<T> Run(const std::shared_ptr<engine::Behaviour>& host, Promise<T> promise, engine::Coroutine body) {
    Task<T> task = promise.GetTask();
    if (!engine::IsAlive(host)) {
        promise.SetException(std::make_exception_ptr(std::runtime_error("no live behaviour to run the task on")));
        return task;
    }
    host->StartCoroutine(std::make_shared<detail::TaskRoutine<T>>(std::move(promise), std::move(body)));
    return task;
}

}  // namespace tasks
