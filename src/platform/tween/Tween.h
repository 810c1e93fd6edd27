#pragma once
// Value tweens: a float carried from a getter's value to a target over a duration along an
// ease, each step handed to a setter. Tweens advance every frame (in the update phase, by a
// runner component on a hidden object that survives scene loads) by the scaled frame time
// unless made to ignore the time scale. A tween waits out its delay, then starts: the getter is
// read then (not when the tween is made), so a value changed meanwhile is where it starts. The
// last step of a loop sets the target exactly; a further loop starts again from the start
// value; after the last one the completion callback runs and the tween is done. Killing a tween
// stops it where it is (optionally jumping to the end first).
//
// A colour tween is a 0..1 float tween that mixes the four channels between the colour read at
// the start and the end colour.
//
//   auto t = tween::Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f);
//   t->OnComplete(tween::TweenCallback::FromFunction([] { ... }));
//
// Defaults: ease OutQuad, scaled time, no delay, one loop. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Math.h"

namespace tween {

// The completion callback of a tween.
ORV_CALLBACK_TYPE(TweenCallback, "Tween.TweenCallback", void());

enum class Ease { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3 };

// The eased fraction of t in 0..1.
float Evaluate(Ease ease, float t);

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;
    using ColorGetter = std::function<engine::Color()>;
    using ColorSetter = std::function<void(const engine::Color&)>;

    // A tween from getter() (read when it starts) to `endValue` over `duration` seconds; a
    // duration of 0 or less reaches the end at its first step.
    static std::shared_ptr<Tween> To(Getter getter, Setter setter, float endValue, float duration);
    // The colour form: each step sets the mix of the start colour and `endValue`.
    static std::shared_ptr<Tween> ToColor(ColorGetter getter, ColorSetter setter, const engine::Color& endValue,
                                          float duration);

    float Duration() const { return m_duration; }
    float Elapsed() const { return m_elapsed; }
    // The value read at the start (0 before it).
    float StartValue() const { return m_from; }
    bool IsStarted() const { return m_started; }
    float EndValue() const { return m_to; }
    bool IsPlaying() const { return m_playing; }
    bool IsComplete() const { return m_complete; }

    // Settings, chained.
    Tween& SetEase(Ease ease);
    Ease ease() const { return m_ease; }
    Tween& SetUpdate(bool ignoreTimeScale);
    bool ignoreTimeScale() const { return m_ignoreTimeScale; }
    // Seconds to wait before the start (negative counts as 0); only before the start.
    Tween& SetDelay(float seconds);
    float delay() const { return m_delay; }
    // The number of runs (0 and 1: once; negative: until killed); each restarts from the start
    // value.
    Tween& SetLoops(int loops);
    int loops() const { return m_loops; }
    int CompletedLoops() const { return m_completedLoops; }
    // Replaces the completion callback (null: none).
    Tween& OnComplete(TweenCallback::Ptr callback);

    // Stops the tween; with complete, first sets the end value and runs the completion callback.
    void Kill(bool complete = false);

    // Advances every running tween by the frame's time (called once per frame by the runner;
    // tests may call it).
    static void StepAll(float scaledDelta, float unscaledDelta);
    static int PlayingCount();
    // Stops every tween without completing it.
    static void KillAll();

private:
    Tween() = default;
    void Advance(float dt);
    void Finish();

    Getter m_getter;
    Setter m_setter;
    float m_from = 0, m_to = 0, m_duration = 0, m_elapsed = 0;
    float m_delay = 0, m_waited = 0;
    int m_loops = 1, m_completedLoops = 0;
    bool m_started = false;
    Ease m_ease = Ease::OutQuad;
    bool m_ignoreTimeScale = false;
    bool m_playing = true;
    bool m_complete = false;
    TweenCallback::Ptr m_onComplete;
};

}  // namespace tween
