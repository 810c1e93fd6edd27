#pragma once
// Value tweens: a float carried from a getter's value to a target over a duration along an
// ease, each step handed to a setter. Tweens advance every frame (in the update phase, by a
// runner component on a hidden object that survives scene loads) by the scaled frame time
// unless made to ignore the time scale, or at every fixed step by the fixed step's length. A
// tween waits out its delay, then starts: the getter is read then (not when the tween is made),
// so a value changed meanwhile is where it starts. The last step of a loop sets the target
// exactly; a further loop starts again from the start value; after the last one the completion
// callback runs and the tween is done. Killing a tween stops it where it is (optionally jumping
// to the end first).
//
// Callbacks, each optional: OnUpdate after every step that set a value (the last included),
// OnComplete when the tween reaches its end, OnKill whenever it ends, completed or killed, last
// of all.
//
// A tween may name a target object: KillTweensOf stops the target's tweens, and a tween whose
// target has been destroyed stops, uncompleted, at its next step without touching it.
//
// A colour or vector tween is a 0..1 float tween that mixes between the value read at the start
// and the end value. Sequences (Sequence.h) chain tweens and callbacks on one time line.
//
//   auto t = tween::Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 0.5f);
//   t->OnComplete(tween::TweenCallback::FromFunction([] { ... }));
//
// Defaults: ease OutQuad, scaled time, frame updates, no delay, one loop, no target. Main
// thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class Transform;
class RectTransform;
}  // namespace engine

namespace tween {

// The completion callback of a tween (also its update and kill callbacks).
ORV_CALLBACK_TYPE(TweenCallback, "Tween.TweenCallback", void());

enum class Ease { Linear = 0, InQuad = 1, OutQuad = 2, InOutQuad = 3, InQuart = 4 };

// When a tween advances: in every frame's update, or at every fixed step.
enum class UpdateType { Normal = 0, Fixed = 1 };

// The eased fraction of t in 0..1.
float Evaluate(Ease ease, float t);

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;
    using ColorGetter = std::function<engine::Color()>;
    using ColorSetter = std::function<void(const engine::Color&)>;
    using Vector2Getter = std::function<engine::Vector2()>;
    using Vector2Setter = std::function<void(const engine::Vector2&)>;
    using Vector3Getter = std::function<engine::Vector3()>;
    using Vector3Setter = std::function<void(const engine::Vector3&)>;

    virtual ~Tween() = default;

    // A tween from getter() (read when it starts) to `endValue` over `duration` seconds; a
    // duration of 0 or less reaches the end at its first step.
    static std::shared_ptr<Tween> To(Getter getter, Setter setter, float endValue, float duration);
    // The colour form: each step sets the mix of the start colour and `endValue`.
    static std::shared_ptr<Tween> ToColor(ColorGetter getter, ColorSetter setter, const engine::Color& endValue,
                                          float duration);
    // The vector forms, likewise per component.
    static std::shared_ptr<Tween> ToVector2(Vector2Getter getter, Vector2Setter setter, const engine::Vector2& endValue,
                                            float duration);
    static std::shared_ptr<Tween> ToVector3(Vector3Getter getter, Vector3Setter setter, const engine::Vector3& endValue,
                                            float duration);
    // A rect transform's anchored position and a transform's local scale, with the transform as
    // the target. A null or destroyed transform gives a tween that stops at its first step.
    static std::shared_ptr<Tween> AnchoredPositionTo(const std::shared_ptr<engine::RectTransform>& rt,
                                                     const engine::Vector2& endValue, float duration);
    static std::shared_ptr<Tween> LocalScaleTo(const std::shared_ptr<engine::Transform>& t,
                                               const engine::Vector3& endValue, float duration);

    float Duration() const { return m_duration; }
    float Elapsed() const { return m_elapsed; }
    // The value read at the start (0 before it).
    float StartValue() const { return m_from; }
    bool IsStarted() const { return m_started; }
    float EndValue() const { return m_to; }
    bool IsPlaying() const { return m_playing; }
    bool IsComplete() const { return m_complete; }
    // True once the tween has been put into a sequence, which then drives it.
    bool IsInSequence() const { return m_inSequence; }

    // Settings, chained.
    Tween& SetEase(Ease ease);
    Ease ease() const { return m_ease; }
    Tween& SetUpdate(bool ignoreTimeScale);
    // Fixed-step tweens advance by the fixed step's length whatever the flag says (the fixed
    // steps already follow the scaled time).
    Tween& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
    bool ignoreTimeScale() const { return m_ignoreTimeScale; }
    UpdateType updateType() const { return m_updateType; }
    // Seconds to wait before the start (negative counts as 0); only before the start.
    Tween& SetDelay(float seconds);
    float delay() const { return m_delay; }
    // The number of runs (0 and 1: once; negative: until killed); each restarts from the start
    // value.
    virtual Tween& SetLoops(int loops);
    int loops() const { return m_loops; }
    int CompletedLoops() const { return m_completedLoops; }
    // The object the tween works on (null: none).
    Tween& SetTarget(const std::shared_ptr<engine::Object>& target);
    // Null when none was set or it is gone.
    std::shared_ptr<engine::Object> target() const { return m_target.lock(); }
    // Each replaces its callback (null: none).
    Tween& OnComplete(TweenCallback::Ptr callback);
    Tween& OnUpdate(TweenCallback::Ptr callback);
    Tween& OnKill(TweenCallback::Ptr callback);

    // Stops the tween; with complete, first sets the end value and runs the completion callback.
    // Nothing for a tween that already ended.
    void Kill(bool complete = false);

    // Advances every running frame-update tween by the frame's time (called once per frame by
    // the runner; tests may call it).
    static void StepAll(float scaledDelta, float unscaledDelta);
    // Advances every running fixed-step tween by one fixed step (called at each fixed step by
    // the runner).
    static void StepFixed(float fixedDelta);
    static int PlayingCount();
    // Stops every tween without completing it (their kill callbacks do not run: the runner and
    // its world are going away).
    static void KillAll();
    // Kills the running tweens whose target is `target` (sequences included, tweens inside a
    // sequence not: the sequence drives them), in the order they were made; returns how many.
    static int KillTweensOf(const engine::Object* target, bool complete = false);

protected:
    Tween() = default;
    // Adds a new tween to the running list (and makes the runner when there is none).
    static void Launch(const std::shared_ptr<Tween>& t);

    // The steps a kind of tween fills in: read the start, show the value at a point of the run
    // (elapsed within the current loop, 0 < elapsed < duration) and at the end of a run.
    virtual void Begin();
    virtual void ApplyAt(float elapsed);
    virtual void ApplyEnd();
    // Calls a callback; one that fails is logged the way the engine logs a failing behaviour and
    // goes no further.
    static void SafeCall(const TweenCallback::Ptr& cb);
    // Told when the tween is killed without completing (before its kill callback).
    virtual void Stopped() {}

    // Moves the tween on by dt seconds of its own time.
    void Advance(float dt);
    // Ends the tween: completed (end value, completion callback) or not; the kill callback last.
    void End(bool completed);

    float m_duration = 0, m_elapsed = 0;
    int m_loops = 1;
    Ease m_ease = Ease::OutQuad;

private:
    friend class Sequence;
    static void Step(UpdateType type, float scaledDelta, float unscaledDelta);
    bool TargetGone() const;
    template <class T, class V, class Make>
    static std::shared_ptr<Tween> OfTransform(const std::shared_ptr<T>& tf, V (T::*get)() const,
                                              void (T::*set)(const V&), const V& endValue, float duration, Make make);
    // Like SetTarget, but a null target counts as one already gone.
    void SetRequiredTarget(const std::shared_ptr<engine::Object>& target);

    Getter m_getter;
    Setter m_setter;
    float m_from = 0, m_to = 0;
    float m_delay = 0, m_waited = 0;
    int m_completedLoops = 0;
    bool m_started = false;
    bool m_ignoreTimeScale = false;
    UpdateType m_updateType = UpdateType::Normal;
    bool m_playing = true;
    bool m_complete = false;
    bool m_inSequence = false;
    bool m_hasTarget = false;
    std::weak_ptr<engine::Object> m_target;
    const engine::Object* m_targetKey = nullptr;
    TweenCallback::Ptr m_onComplete, m_onUpdate, m_onKill;
};

}  // namespace tween
