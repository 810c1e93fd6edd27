#pragma once
// One-shot delayed calls: a callback that runs once, a number of seconds after it was
// registered, counted in scaled game time or in real (unscaled) time, unless it is cancelled
// first. A runner component on a hidden object that survives scene loads (made with the first
// call) checks the calls once per frame, in the update phase: a call runs at the first check at
// which its clock (Time::time or Time::unscaledTime) stands `duration` or more past where it
// stood at the registration, so where in a frame a call is made does not matter. A call
// registered by a callback waits for the next check. A callback that throws is logged the way
// the engine logs a failing behaviour; the others still run. Main thread only.
//
//   auto call = delaycall::DelayedCall::Register(2.0f, [] { panel->SetActive(true); });
//   call->Cancel();   // or delaycall::DelayedCall::Cancel(call), which takes null
#include <functional>
#include <memory>

namespace delaycall {

class DelayedCall {
public:
    // A call of `onComplete` after `duration` seconds (0 or less, or NaN: at the next check;
    // infinity: never) of scaled time, or of real time with useRealTime. A null callback still
    // counts down and completes.
    static std::shared_ptr<DelayedCall> Register(float duration, std::function<void()> onComplete,
                                                 bool useRealTime = false);
    // Cancels a call (nothing for null or one that already ended).
    static void Cancel(const std::shared_ptr<DelayedCall>& call);
    static void CancelAll();
    // Calls still waiting.
    static int PendingCount();
    // Runs the calls that are due (the runner does this each frame).
    static void CheckAll();

    void Cancel();
    float duration() const { return m_duration; }
    bool usesRealTime() const { return m_realTime; }
    // Seconds counted so far on the call's clock (as of now; frozen once it ended).
    float elapsed() const;
    bool isCancelled() const { return m_cancelled; }
    bool isCompleted() const { return m_completed; }
    bool isDone() const { return m_cancelled || m_completed; }

private:
    DelayedCall() = default;

    float m_duration = 0;
    float m_start = 0;
    float m_endedAt = 0;
    bool m_realTime = false;
    bool m_cancelled = false;
    bool m_completed = false;
    std::function<void()> m_onComplete;
};

}  // namespace delaycall
