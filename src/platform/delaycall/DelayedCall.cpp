/*
 * Keeps every registered call in one shared list that a runner component checks each frame.
 * Register stamps the start time, makes sure a runner exists and appends the call. Cancelling only
 * marks a call as done; CheckAll runs what is due and then sweeps finished calls out of the list.
 */
#include "DelayedCall.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace delaycall {

namespace {

std::vector<std::shared_ptr<DelayedCall>>& Waiting() {
    static std::vector<std::shared_ptr<DelayedCall>> list;
    return list;
}

// Advances the calls each frame; destroyed with its world, taking the calls with it.
class DelayedCallRunner : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "DelayedCallRunner"; }

protected:
    void Update() override { DelayedCall::CheckAll(); }
    void OnDestroy() override { DelayedCall::CancelAll(); }
};

void EnsureRunner() {
    // Held weakly, so that a runner destroyed with its world is noticed and the next registration
    // makes a new one.
    static std::weak_ptr<DelayedCallRunner> runner;
    if (engine::IsAlive(runner.lock())) return;
    auto go = engine::GameObject::Create("[DelayedCalls]");
    engine::DontDestroyOnLoad(go);
    runner = go->AddComponent<DelayedCallRunner>();
}

float Clock(bool realTime) { return realTime ? engine::Time::unscaledTime() : engine::Time::time(); }

}  // namespace

std::shared_ptr<DelayedCall> DelayedCall::Register(float duration, std::function<void()> onComplete, bool useRealTime) {
    auto call = std::shared_ptr<DelayedCall>(new DelayedCall());
    // With NaN turned into 0, duration() reports a usable number.
    call->m_duration = std::isnan(duration) ? 0.0f : duration;
    call->m_realTime = useRealTime;
    call->m_start = Clock(useRealTime);
    call->m_onComplete = std::move(onComplete);
    EnsureRunner();
    Waiting().push_back(call);
    return call;
}

void DelayedCall::Cancel(const std::shared_ptr<DelayedCall>& call) {
    if (call) call->Cancel();
}

void DelayedCall::Cancel() {
    if (isDone()) return;
    // The flag is set before the callback is released, so a destructor triggered by that release
    // which cancels this call again returns at once.
    m_cancelled = true;
    m_endedAt = Clock(m_realTime);
    m_onComplete = nullptr;  // lets go of what the callback holds at once
}

// A call started at 10 and ended at 12.5 keeps reporting 2.5.
float DelayedCall::elapsed() const { return (isDone() ? m_endedAt : Clock(m_realTime)) - m_start; }

void DelayedCall::CancelAll() {
    // The list is moved out first, since releasing a callback may run code that registers a new
    // call and would change the list during the loop.
    auto all = std::move(Waiting());
    Waiting().clear();
    for (auto& c : all) c->Cancel();
}

int DelayedCall::PendingCount() {
    // Ended calls stay listed until the next sweep, so the list's size would count too many.
    return static_cast<int>(std::count_if(Waiting().begin(), Waiting().end(),
                                          [](const std::shared_ptr<DelayedCall>& c) { return !c->isDone(); }));
}

void DelayedCall::CheckAll() {
    // Calls registered by a callback below join the list and wait for the next check.
    const auto due = Waiting();
    for (const auto& c : due) {
        // A callback run earlier in this pass may have cancelled this call.
        if (c->isDone()) continue;
        const float now = Clock(c->m_realTime);
        // With start 10 and duration 2, a check at 11.9 waits and one at 12.1 runs the call.
        if (now - c->m_start < c->m_duration) continue;
        // Marked complete before the callback runs, so a nested CheckAll cannot run it twice and a
        // Cancel from inside it does nothing.
        c->m_completed = true;
        c->m_endedAt = now;
        auto fn = std::move(c->m_onComplete);
        c->m_onComplete = nullptr;
        if (!fn) continue;
        try {
            fn();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        } catch (...) {
            engine::Debug::LogException("unknown exception", "");
        }
    }
    // Calls added by the callbacks are not done yet, so they survive this sweep.
    auto& list = Waiting();
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::shared_ptr<DelayedCall>& c) { return c->isDone(); }),
               list.end());
}

}  // namespace delaycall
