/*
 * Runs float tweens from a shared list that a hidden runner component steps once per frame and
 * once per fixed step. Each step goes through Advance, which waits out the delay, reads the start
 * value, counts loops and hands eased values to the setter, until End closes the tween and calls
 * its last callbacks. Colour, vector and transform tweens are the same float tween with a mixing
 * getter and setter around it. Callbacks may make or kill tweens at any point, so the loops that
 * call out walk copies of the list.
 */
#include "Tween.h"

#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace tween {

namespace {

// The list owns its tweens, so one keeps running even if the caller drops the returned pointer.
// Ended tweens leave it at the end of the next step.
std::vector<std::shared_ptr<Tween>>& Running() {
    static std::vector<std::shared_ptr<Tween>> list;
    return list;
}

// Advances the tweens once per frame and at each fixed step; destroyed with its world, taking
// the tweens with it.
class TweenRunner : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TweenRunner"; }

protected:
    void Update() override { Tween::StepAll(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }
    void FixedUpdate() override { Tween::StepFixed(engine::Time::fixedDeltaTime()); }
    void OnDestroy() override { Tween::KillAll(); }
};

// The runner is held weakly, so once it has been destroyed with its world the next launched tween
// makes a new one.
void EnsureRunner() {
    static std::weak_ptr<TweenRunner> runner;
    if (engine::IsAlive(runner.lock())) return;
    auto go = engine::GameObject::Create("[Tweens]");
    engine::DontDestroyOnLoad(go);
    runner = go->AddComponent<TweenRunner>();
}

// The 0..1 mixing form shared by the colour and vector tweens: the start value is read when
// the tween starts and kept beside it.
template <class V, class Get, class Set, class Mix>
std::shared_ptr<Tween> Mixed(Get getter, Set setter, const V& endValue, float duration, Mix mix) {
    // The getter and setter are separate closures, so they share the start value through this
    // pointer. The getter stores the real value and returns 0, which makes the float tween run
    // from 0 to 1 and its eased value serve directly as the mixing factor.
    auto from = std::make_shared<V>();
    auto get = [from, getter = std::move(getter)] {
        if (getter) *from = getter();
        return 0.0f;
    };
    auto set = [from, endValue, setter = std::move(setter), mix](float k) {
        if (setter) setter(mix(*from, endValue, k));
    };
    return Tween::To(std::move(get), std::move(set), 1.0f, duration);
}

}  // namespace

// Exceptions stop here, so a failing completion callback cannot keep End from going on to the kill
// callback.
void Tween::SafeCall(const TweenCallback::Ptr& cb) {
    if (!cb) return;
    try {
        cb->Invoke();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    } catch (...) {
        engine::Debug::LogException("unknown exception", "");
    }
}

// At t = 0.25 OutQuad gives 0.25 * 1.75 = 0.4375 and InOutQuad gives 0.125. The two halves of
// InOutQuad meet at 0.5: the second one gives -1 + 3 * 0.5 = 0.5 there.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InQuart: return t * t * t * t;
    }
    return t;
}

void Tween::Launch(const std::shared_ptr<Tween>& t) {
    EnsureRunner();
    Running().push_back(t);
}

std::shared_ptr<Tween> Tween::To(Getter getter, Setter setter, float endValue, float duration) {
    std::shared_ptr<Tween> t(new Tween());
    t->m_getter = std::move(getter);
    t->m_setter = std::move(setter);
    t->m_to = endValue;
    // Zero is a valid length: Advance finishes such a run before it can reach the division by the
    // duration in ApplyAt.
    t->m_duration = duration > 0 ? duration : 0;
    Launch(t);
    return t;
}

std::shared_ptr<Tween> Tween::ToColor(ColorGetter getter, ColorSetter setter, const engine::Color& endValue,
                                      float duration) {
    return Mixed<engine::Color>(std::move(getter), std::move(setter), endValue, duration,
                                [](const engine::Color& a, const engine::Color& b, float k) {
                                    return engine::Color(a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k,
                                                         a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k);
                                });
}

std::shared_ptr<Tween> Tween::ToVector2(Vector2Getter getter, Vector2Setter setter, const engine::Vector2& endValue,
                                        float duration) {
    return Mixed<engine::Vector2>(std::move(getter), std::move(setter), endValue, duration,
                                  [](const engine::Vector2& a, const engine::Vector2& b, float k) {
                                      // The end exactly at k = 1 (a + (b - a) can miss b by a rounding).
                                      return k >= 1 ? b : engine::Vector2(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k);
                                  });
}

std::shared_ptr<Tween> Tween::ToVector3(Vector3Getter getter, Vector3Setter setter, const engine::Vector3& endValue,
                                        float duration) {
    return Mixed<engine::Vector3>(std::move(getter), std::move(setter), endValue, duration,
                                  [](const engine::Vector3& a, const engine::Vector3& b, float k) {
                                      return k >= 1 ? b
                                                    : engine::Vector3(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k,
                                                                      a.z + (b.z - a.z) * k);
                                  });
}

// A tween of one property of a transform, held weakly: the transform is the tween's target.
template <class T, class V, class Make>
std::shared_ptr<Tween> Tween::OfTransform(const std::shared_ptr<T>& tf, V (T::*get)() const, void (T::*set)(const V&),
                                          const V& endValue, float duration, Make make) {
    // The closures hold the transform weakly, so a running tween does not keep it alive. If it is
    // gone, reading gives a default value and writing does nothing.
    std::weak_ptr<T> weak = tf;
    auto getter = [weak, get] {
        auto x = weak.lock();
        return x ? ((*x).*get)() : V();
    };
    auto setter = [weak, set](const V& v) {
        if (auto x = weak.lock()) ((*x).*set)(v);
    };
    auto t = make(std::move(getter), std::move(setter), endValue, duration);
    // The required form is needed for a null transform: with plain SetTarget the tween would count
    // as having no target and run its full length.
    t->SetRequiredTarget(tf);
    return t;
}

std::shared_ptr<Tween> Tween::AnchoredPositionTo(const std::shared_ptr<engine::RectTransform>& rt,
                                                 const engine::Vector2& endValue, float duration) {
    return OfTransform(rt, &engine::RectTransform::anchoredPosition, &engine::RectTransform::SetAnchoredPosition,
                       endValue, duration, &Tween::ToVector2);
}

std::shared_ptr<Tween> Tween::LocalScaleTo(const std::shared_ptr<engine::Transform>& tf, const engine::Vector3& endValue,
                                           float duration) {
    return OfTransform(tf, &engine::Transform::localScale, &engine::Transform::SetLocalScale, endValue, duration,
                       &Tween::ToVector3);
}

Tween& Tween::SetDelay(float seconds) {
    if (!m_started) m_delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    m_loops = loops;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    m_ease = ease;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    m_ignoreTimeScale = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetUpdate(UpdateType type, bool ignoreTimeScale) {
    m_updateType = type;
    m_ignoreTimeScale = ignoreTimeScale;
    return *this;
}

// The weak pointer tells whether the target is still alive. The raw pointer is only compared in
// KillTweensOf, never followed, so it may outlive the object.
Tween& Tween::SetTarget(const std::shared_ptr<engine::Object>& target) {
    m_target = target;
    m_targetKey = target.get();
    m_hasTarget = target != nullptr;
    return *this;
}

Tween& Tween::OnComplete(TweenCallback::Ptr callback) {
    m_onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(TweenCallback::Ptr callback) {
    m_onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(TweenCallback::Ptr callback) {
    m_onKill = std::move(callback);
    return *this;
}

void Tween::SetRequiredTarget(const std::shared_ptr<engine::Object>& target) {
    SetTarget(target);
    // Must come after SetTarget, which clears the flag for a null target.
    m_hasTarget = true;
}

bool Tween::TargetGone() const { return m_hasTarget && !engine::IsAlive(m_target.lock()); }

void Tween::Kill(bool complete) {
    if (!m_playing) return;
    End(complete);
}

void Tween::Begin() {
    if (m_getter) m_from = m_getter();
}

// From 10 to 20 over 2 seconds with OutQuad, an elapsed time of 1 gives k = 0.75 and sets 17.5.
// The duration must be above 0 here.
void Tween::ApplyAt(float elapsed) {
    const float k = Evaluate(m_ease, elapsed / m_duration);
    if (m_setter) m_setter(m_from + (m_to - m_from) * k);
}

void Tween::ApplyEnd() {
    if (m_setter) m_setter(m_to);
}

void Tween::End(bool completed) {
    // Cleared before anything is called, so a Kill from one of the callbacks below returns at once
    // instead of ending the tween twice.
    m_playing = false;
    if (completed) {
        // Completing a tween that is still waiting skips the rest of its delay but still reads the
        // start value, which the mixing setters and StartValue rely on.
        if (!m_started) {
            m_started = true;
            Begin();
        }
        m_elapsed = m_duration;
        m_complete = true;
        // A target destroyed meanwhile is not touched any more.
        if (!TargetGone()) ApplyEnd();
        SafeCall(m_onUpdate);
        // Moved into a local so that the callback, and whatever it captured, is released when this
        // block ends, even if someone keeps the tween.
        const auto onComplete = std::move(m_onComplete);
        SafeCall(onComplete);
    } else {
        Stopped();
    }
    const auto onKill = std::move(m_onKill);
    m_onUpdate = nullptr;
    SafeCall(onKill);
}

void Tween::Advance(float dt) {
    if (TargetGone()) {
        End(false);
        return;
    }
    if (!m_started) {
        m_waited += dt;
        if (m_waited < m_delay) return;
        // Time beyond the delay counts towards the run: with a delay of 0.5 and 0.4 already
        // waited, a step of 0.2 starts the tween and moves it on by 0.1.
        dt = m_waited - m_delay;
        m_started = true;
        Begin();
        if (!m_playing) return;  // the start itself ended it (a sequence's own callbacks)
    }
    m_elapsed += dt;
    // Whole loops passed in this step (each ends on the target); the last one finishes.
    while (m_elapsed >= m_duration) {
        // Loop counts of 0 and 1 both finish at the first end; a negative count never has a last
        // run. With a duration of 1 and 3 loops, a first step of 2.5 sets the end value twice and
        // goes on at 0.5 in the third run.
        const bool last = m_loops >= 0 && m_completedLoops + 1 >= std::max(m_loops, 1);
        ++m_completedLoops;
        if (last) {
            End(true);
            return;
        }
        ApplyEnd();
        if (m_duration <= 0) {  // an endless zero-length loop: one run per step
            m_elapsed = 0;
            SafeCall(m_onUpdate);
            return;
        }
        m_elapsed -= m_duration;
    }
    ApplyAt(m_elapsed);
    // Applying the value may have ended the tween, for example when a callback inside a sequence
    // kills that sequence; no update is reported then.
    if (m_playing) SafeCall(m_onUpdate);
}

void Tween::Step(UpdateType type, float scaledDelta, float unscaledDelta) {
    // Tweens started by a step (a completion callback, say) wait for the next step, so the step
    // walks a copy of the list; the copy's storage is kept for the next time (a nested step
    // finds it taken and makes its own).
    static std::vector<std::shared_ptr<Tween>> spare;
    std::vector<std::shared_ptr<Tween>> now = std::move(spare);
    now.assign(Running().begin(), Running().end());
    for (const auto& t : now) {
        // Checked when each tween's turn comes, because one stepped earlier in this pass may have
        // killed it or put it into a sequence.
        if (!t->m_playing || t->m_inSequence || t->m_updateType != type) continue;
        try {
            t->Advance(t->m_ignoreTimeScale ? unscaledDelta : scaledDelta);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        } catch (...) {
            engine::Debug::LogException("unknown exception", "");
        }
    }
    // Emptied before it is put away, otherwise the spare storage would keep ended tweens and their
    // captures alive until the next step.
    now.clear();
    spare = std::move(now);
    auto& list = Running();
    // A tween taken into a sequence leaves the list too; from then on the sequence's item holds
    // it.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !t->m_playing || t->m_inSequence; }),
               list.end());
}

void Tween::StepAll(float scaledDelta, float unscaledDelta) { Step(UpdateType::Normal, scaledDelta, unscaledDelta); }

void Tween::StepFixed(float fixedDelta) { Step(UpdateType::Fixed, fixedDelta, fixedDelta); }

int Tween::PlayingCount() {
    // The list can still contain tweens that ended since the last step, so its size alone would
    // count too many. A sequence counts as one.
    return static_cast<int>(std::count_if(Running().begin(), Running().end(),
                                          [](const auto& t) { return t->m_playing && !t->m_inSequence; }));
}

void Tween::KillAll() {
    auto list = std::move(Running());
    Running().clear();
    // The flag is cleared directly instead of through End, which would run the kill callbacks.
    for (const auto& t : list) t->m_playing = false;
}

int Tween::KillTweensOf(const engine::Object* target, bool complete) {
    // A transform tween made from a null pointer has a target flag but a null key, so without this
    // check a null argument would match it.
    if (!target) return 0;
    // Copied: a kill callback may make or kill tweens.
    const auto list = Running();
    int n = 0;
    for (const auto& t : list) {
        // An earlier kill callback may already have ended a later tween in the copy; such a tween
        // is not counted.
        if (!t->m_playing || t->m_inSequence || !t->m_hasTarget || t->m_targetKey != target) continue;
        t->Kill(complete);
        ++n;
    }
    return n;
}

}  // namespace tween
