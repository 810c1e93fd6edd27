#pragma once
// The events of UI widgets (a button's click, a slider's new value). An event keeps two kinds of
// listener:
// - persistent calls, authored in templates and scenes: a target object and a message name; the
//   event sends the message to the target (SendMessage) with the event's argument, if it has one;
// - run-time listeners, callbacks added and removed by code and scripts.
// Invoke runs the persistent calls in their order, then the run-time listeners in the order they
// were added. The listeners Invoke runs are those present when it began: one added meanwhile
// waits for the next Invoke, one removed meanwhile is skipped if it has not run yet. A listener
// that throws stops the rest and the exception leaves Invoke (the input dispatcher reports it).
//
// Listener callbacks are the engine's event actions: EventAction0 for events without argument,
// EventValueAction<T> for events with one value. Main thread only.
#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../Delegate.h"
#include "../GameObject.h"
#include "../Math.h"

// Script names of the value types event actions carry.
ORV_SCRIPT_NAME(bool, "bool");
ORV_SCRIPT_NAME(float, "float");
ORV_SCRIPT_NAME(std::string, "string");
ORV_SCRIPT_NAME(engine::Vector2, "Vector2");

namespace engine {

// The engine's event action without arguments.
ORV_CALLBACK_TYPE(EventAction0, "Engine.Events.EventAction", void());
// The engine's one-argument event action over a value ("Engine.Events.EventAction<float>").
template <class T>
using EventValueAction = Delegate<EventActionTag<T>, void(T)>;

}  // namespace engine

namespace engine::ui {

// One authored listener: the message `methodName` sent to `target`.
struct PersistentCall {
    std::shared_ptr<GameObject> target;
    std::string methodName;
};

namespace detail {
template <class... A>
struct UIActionOf;
template <>
struct UIActionOf<> {
    using type = EventAction0;
};
template <class T>
struct UIActionOf<T> {
    using type = EventValueAction<T>;
};
}  // namespace detail

template <class... A>
class UIEvent {
    static_assert(sizeof...(A) <= 1, "UI events carry at most one argument");

public:
    using Action = typename detail::UIActionOf<A...>::type;
    using ActionPtr = std::shared_ptr<Action>;

    UIEvent() = default;
    virtual ~UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    // Adds a run-time listener; a null callback is ignored.
    void AddListener(const ActionPtr& call) {
        if (call) m_listeners.push_back(std::make_shared<Listener>(Listener{call}));
    }
    // Adds a function as a run-time listener and returns its callback (to remove it later).
    ActionPtr AddListener(std::function<void(A...)> fn) {
        auto call = Action::FromFunction(std::move(fn));
        AddListener(call);
        return call;
    }
    // Removes every run-time listener equal to `call` (same entries in the same order).
    void RemoveListener(const ActionPtr& call) {
        if (!call) return;
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (Action::Equals((*it)->call, call)) {
                (*it)->removed = true;
                it = m_listeners.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Removes every run-time listener; persistent calls stay.
    void RemoveAllListeners() {
        for (auto& l : m_listeners) l->removed = true;
        m_listeners.clear();
    }

    void Invoke(A... args) {
        const auto persistent = m_persistent;
        for (const auto& p : persistent) {
            if (!IsAlive(p.target) || p.methodName.empty()) continue;
            if constexpr (sizeof...(A) == 0) p.target->SendMessage(p.methodName);
            else p.target->SendMessage(p.methodName, std::any(args...));
        }
        const auto listeners = m_listeners;
        for (const auto& l : listeners)
            if (!l->removed) l->call->Invoke(args...);
    }

    std::size_t listenerCount() const { return m_listeners.size(); }
    int GetPersistentEventCount() const { return static_cast<int>(m_persistent.size()); }
    // The message name of the persistent call at `index`; "" out of range.
    std::string GetPersistentMethodName(int index) const {
        return index >= 0 && index < GetPersistentEventCount() ? m_persistent[static_cast<std::size_t>(index)].methodName
                                                               : std::string();
    }
    const std::vector<PersistentCall>& persistentCalls() const { return m_persistent; }
    void SetPersistentCalls(std::vector<PersistentCall> calls) { m_persistent = std::move(calls); }

private:
    struct Listener {
        ActionPtr call;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Listener>> m_listeners;
    std::vector<PersistentCall> m_persistent;
};

// The events of the widgets, one class per argument kind.
using UIEventVoid = UIEvent<>;
using UIEventBool = UIEvent<bool>;
using UIEventFloat = UIEvent<float>;
using UIEventString = UIEvent<std::string>;
using UIEventVector2 = UIEvent<Vector2>;

}  // namespace engine::ui
