#pragma once
// Value tweens: a float carried from a getter's value to a target over a duration along an
// ease, each step handed to a setter. Tweens start at once and advance every frame (in the
// update phase, by a runner component on a hidden object that survives scene loads) by the
// scaled frame time unless made to ignore the time scale; the last step sets the target exactly, then the completion callback runs and the tween
// is done. Killing a tween stops it where it is (optionally jumping to the end first).
//
//   auto t = tween::Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f);
//   t->OnComplete(tween::TweenCallback::FromFunction([] { ... }));
//
// Defaults: ease OutQuad, scaled time. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"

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

    // Starts a tween from getter() (read now) to `endValue` over `duration` seconds; a duration
    // of 0 or less reaches the end at the next frame.
    static std::shared_ptr<Tween> To(Getter getter, Setter setter, float endValue, float duration);

    float Duration() const { return m_duration; }
    float Elapsed() const { return m_elapsed; }
    float StartValue() const { return m_from; }
    float EndValue() const { return m_to; }
    bool IsPlaying() const { return m_playing; }
    bool IsComplete() const { return m_complete; }

    // Settings, chained.
    Tween& SetEase(Ease ease);
    Ease ease() const { return m_ease; }
    Tween& SetUpdate(bool ignoreTimeScale);
    bool ignoreTimeScale() const { return m_ignoreTimeScale; }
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

    Setter m_setter;
    float m_from = 0, m_to = 0, m_duration = 0, m_elapsed = 0;
    Ease m_ease = Ease::OutQuad;
    bool m_ignoreTimeScale = false;
    bool m_playing = true;
    bool m_complete = false;
    TweenCallback::Ptr m_onComplete;
};

}  // namespace tween
