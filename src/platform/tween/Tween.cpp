#include "Tween.h"

#include <algorithm>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace tween {

namespace {

std::vector<std::shared_ptr<Tween>>& Running() {
    static std::vector<std::shared_ptr<Tween>> list;
    return list;
}

// Advances the tweens once per frame; destroyed with its world, taking the tweens with it.
class TweenRunner : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TweenRunner"; }

protected:
    void Update() override { Tween::StepAll(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); }
    void OnDestroy() override { Tween::KillAll(); }
};

void EnsureRunner() {
    static std::weak_ptr<TweenRunner> runner;
    if (engine::IsAlive(runner.lock())) return;
    auto go = engine::GameObject::Create("[Tweens]");
    engine::DontDestroyOnLoad(go);
    runner = go->AddComponent<TweenRunner>();
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

std::shared_ptr<Tween> Tween::To(Getter getter, Setter setter, float endValue, float duration) {
    std::shared_ptr<Tween> t(new Tween());
    t->m_getter = std::move(getter);
    t->m_setter = std::move(setter);
    t->m_to = endValue;
    t->m_duration = duration > 0 ? duration : 0;
    EnsureRunner();
    Running().push_back(t);
    return t;
}

std::shared_ptr<Tween> Tween::ToColor(ColorGetter getter, ColorSetter setter, const engine::Color& endValue,
                                      float duration) {
    // The start colour is kept beside the tween; the float runs 0 -> 1 and mixes.
    auto from = std::make_shared<engine::Color>();
    auto get = [from, getter = std::move(getter)] {
        if (getter) *from = getter();
        return 0.0f;
    };
    auto set = [from, endValue, setter = std::move(setter)](float k) {
        if (!setter) return;
        const engine::Color& a = *from;
        setter(engine::Color(a.r + (endValue.r - a.r) * k, a.g + (endValue.g - a.g) * k,
                             a.b + (endValue.b - a.b) * k, a.a + (endValue.a - a.a) * k));
    };
    return To(std::move(get), std::move(set), 1.0f, duration);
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

Tween& Tween::OnComplete(TweenCallback::Ptr callback) {
    m_onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!m_playing) return;
    if (complete) {
        Finish();
        return;
    }
    m_playing = false;
}

void Tween::Finish() {
    if (!m_started) {
        m_started = true;
        if (m_getter) m_from = m_getter();
    }
    m_elapsed = m_duration;
    m_playing = false;
    m_complete = true;
    if (m_setter) m_setter(m_to);
    if (auto cb = std::move(m_onComplete)) cb->Invoke();
}

void Tween::Advance(float dt) {
    if (!m_started) {
        m_waited += dt;
        if (m_waited < m_delay) return;
        dt = m_waited - m_delay;
        m_started = true;
        if (m_getter) m_from = m_getter();
    }
    m_elapsed += dt;
    // Whole loops passed in this step (each ends on the target); the last one finishes.
    while (m_elapsed >= m_duration) {
        const bool last = m_loops >= 0 && m_completedLoops + 1 >= std::max(m_loops, 1);
        if (last) {
            ++m_completedLoops;
            Finish();
            return;
        }
        ++m_completedLoops;
        if (m_setter) m_setter(m_to);
        if (m_duration <= 0) {  // an endless zero-length loop: one run per step
            m_elapsed = 0;
            return;
        }
        m_elapsed -= m_duration;
    }
    const float k = Evaluate(m_ease, m_elapsed / m_duration);
    if (m_setter) m_setter(m_from + (m_to - m_from) * k);
}

void Tween::StepAll(float scaledDelta, float unscaledDelta) {
    // Tweens started by a step (a completion callback, say) wait for the next frame, so the step
    // walks a copy of the list; the copy's storage is kept for the next frame (a nested step
    // finds it taken and makes its own).
    static std::vector<std::shared_ptr<Tween>> spare;
    std::vector<std::shared_ptr<Tween>> now = std::move(spare);
    now.assign(Running().begin(), Running().end());
    for (const auto& t : now)
        if (t->m_playing) t->Advance(t->m_ignoreTimeScale ? unscaledDelta : scaledDelta);
    now.clear();
    spare = std::move(now);
    auto& list = Running();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !t->m_playing; }), list.end());
}

int Tween::PlayingCount() {
    return static_cast<int>(std::count_if(Running().begin(), Running().end(), [](const auto& t) { return t->m_playing; }));
}

void Tween::KillAll() {
    auto list = std::move(Running());
    Running().clear();
    for (const auto& t : list) t->m_playing = false;
}

}  // namespace tween
