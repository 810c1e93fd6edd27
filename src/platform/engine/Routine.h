#pragma once
// Routines: resumable steps run by a behaviour across frames. A routine is an enumerator
// (MoveNext, Current, Reset) whose current value says what it waits for.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace engine {

class IEnumerator;

// An engine operation a routine can wait on (a bundle load, a web request, a scene load).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const { return m_done; }
    virtual float progress() const { return m_progress; }
    void SetProgress(float p) { m_progress = p; }
    void Complete() {
        m_progress = 1.0f;
        m_done = true;
        if (m_completed) {
            auto cb = std::move(m_completed);
            m_completed = nullptr;
            cb(*this);
        }
    }
    // Called once, on the main thread, when the operation completes (at once when already done).
    void OnCompleted(std::function<void(AsyncOperation&)> cb) {
        if (m_done) cb(*this);
        else m_completed = std::move(cb);
    }
    bool allowSceneActivation = true;

private:
    bool m_done = false;
    float m_progress = 0.0f;
    std::function<void(AsyncOperation&)> m_completed;
};

struct Yield {
    enum class Kind { None, NextFrame, EndOfFrame, FixedUpdate, Seconds, RealtimeSeconds, Until, Operation, Routine };
    Kind kind = Kind::None;
    float seconds = 0.0f;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    std::shared_ptr<IEnumerator> routine;

    static Yield NextFrame() { return Yield{}.With(Kind::NextFrame); }
    static Yield EndOfFrame() { return Yield{}.With(Kind::EndOfFrame); }
    static Yield FixedUpdate() { return Yield{}.With(Kind::FixedUpdate); }
    static Yield Seconds(float s) {
        Yield y = Yield{}.With(Kind::Seconds);
        y.seconds = s;
        return y;
    }
    static Yield RealtimeSeconds(float s) {
        Yield y = Yield{}.With(Kind::RealtimeSeconds);
        y.seconds = s;
        return y;
    }
    static Yield Until(std::function<bool()> p) {
        Yield y = Yield{}.With(Kind::Until);
        y.predicate = std::move(p);
        return y;
    }
    static Yield Operation(std::shared_ptr<AsyncOperation> op) {
        Yield y = Yield{}.With(Kind::Operation);
        y.operation = std::move(op);
        return y;
    }
    static Yield Routine(std::shared_ptr<IEnumerator> r) {
        Yield y = Yield{}.With(Kind::Routine);
        y.routine = std::move(r);
        return y;
    }

private:
    Yield With(Kind k) && {
        kind = k;
        return std::move(*this);
    }
};

class IEnumerator {
public:
    virtual ~IEnumerator() = default;
    // Runs the next step; false when the routine has finished.
    virtual bool MoveNext() = 0;
    // What the routine waits for after the last step.
    virtual Yield Current() const = 0;
    virtual void Reset() = 0;
};

// A C++20 coroutine as an enumerator: `co_yield Yield::NextFrame();`. Yield a named local when
// the wait holds a lambda with captures (`auto w = Yield::Until(...); co_yield w;`): g++ 12
// destroys such a temporary inside a co_yield expression twice.
class Coroutine : public IEnumerator {
public:
    struct promise_type {
        Yield current;
        std::exception_ptr error;
        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Yield y) {
            current = std::move(y);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    explicit Coroutine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    Coroutine(Coroutine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() override {
        if (m_handle) m_handle.destroy();
    }

    bool MoveNext() override {
        if (!m_handle || m_handle.done()) return false;
        m_handle.promise().current = Yield{};
        m_handle.resume();
        if (auto e = m_handle.promise().error) {
            m_handle.promise().error = nullptr;
            std::rethrow_exception(e);
        }
        return !m_handle.done();
    }
    Yield Current() const override { return m_handle ? m_handle.promise().current : Yield{}; }
    void Reset() override { throw std::logic_error("a coroutine cannot be reset"); }

private:
    std::coroutine_handle<promise_type> m_handle;
};

// Returned by StartCoroutine; lets the starter stop the routine or see whether it finished.
class RoutineHandle {
public:
    bool IsRunning() const { return !m_finished; }

private:
    friend class World;
    bool m_finished = false;
};

}  // namespace engine
