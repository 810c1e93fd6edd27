/*
 * Turns a controller document into checked layers of states and transitions, then plays them with
 * one current state and one clock per layer. Reading goes from FromJson through ReadLayer to
 * ReadState, and one Reader carries the first error back to the caller. At run time SetController
 * or OnEnable sets up the layers, SetTrigger and Play ask for changes, and Step takes transitions,
 * moves the clocks, gathers the events that were passed and sends them last. m_layers runs
 * parallel to the controller's layers, so the two must change together for a layer index to fit
 * both.
 */
#include "Animator.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "Debug.h"
#include "EnabledList.h"
#include "GameObject.h"
#include "World.h"
#include "assets/ComponentRegistry.h"

namespace engine {

using nlohmann::json;

namespace {

// The list is built on first use. OnEnable and OnDisable keep it up to date and StepAll walks it.
EnabledList<Animator>& Enabled() {
    static EnabledList<Animator> animators;
    return animators;
}

// A state's events are due again on every pass of a looping state; a frame can cover many
// passes of a very short state, so the passes one frame sends are bounded.
constexpr int kMaxPassesPerStep = 64;

// A state of length 0 is at its end at once.
float Normalized(float time, float length) { return length > 0 ? time / length : 1.0f; }

// Checked access to the members of a JSON object. The bool methods return false after reporting a
// problem, so calls chain with || and stop at the first failure. A missing optional member counts
// as success and leaves `out` at its default.
class Reader {
public:
    explicit Reader(std::string& error) : m_error(error) {}

    // Only the first message is kept, as it is the one nearest the cause. The result is always
    // false, so a caller can return it directly or write `Fail(...), nullptr`.
    bool Fail(const std::string& where, const std::string& why) {
        if (m_error.empty()) m_error = where + ": " + why;
        return false;
    }

    // Also proves that `obj` is an object, so it comes first in each chain, before members are
    // looked up. Unknown keys are errors: a misspelt key is reported instead of silently leaving a
    // default.
    bool OnlyKeys(const json& obj, const std::string& where, std::initializer_list<const char*> keys) {
        if (!obj.is_object()) return Fail(where, "expected a JSON object");
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }))
                return Fail(where, "unknown key '" + it.key() + "'");
        return true;
    }

    bool Text(const json& obj, const char* key, const std::string& where, std::string& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) return !required || Fail(where, std::string("\"") + key + "\" is missing");
        if (!it->is_string()) return Fail(where, std::string("\"") + key + "\" must be a string");
        out = it->get<std::string>();
        return true;
    }

    bool Number(const json& obj, const char* key, const std::string& where, float& out, bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) return !required || Fail(where, std::string("\"") + key + "\" is missing");
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(where, std::string("\"") + key + "\" must be a finite number");
        // A finite double can still be too large for a float: 1e39 passes the test above and is
        // caught by the check below.
        out = it->get<float>();
        return std::isfinite(out) || Fail(where, std::string("\"") + key + "\" is out of range");
    }

    bool Flag(const json& obj, const char* key, const std::string& where, bool& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(where, std::string("\"") + key + "\" must be true or false");
        out = it->get<bool>();
        return true;
    }

    // Null means either that the member is absent or that a failure was reported; callers tell the
    // two apart with ok(). The result points into `obj`, so the document must outlive it.
    const json* List(const json& obj, const char* key, const std::string& where, std::size_t max) {
        auto it = obj.find(key);
        if (it == obj.end()) return nullptr;
        if (!it->is_array()) return Fail(where, std::string("\"") + key + "\" must be a list"), nullptr;
        if (it->size() > max) return Fail(where, std::string("\"") + key + "\" has too many entries"), nullptr;
        return &*it;
    }

    bool ok() const { return m_error.empty(); }

private:
    std::string& m_error;
};

// `events` is a running total for the whole document, passed on from state to state.
bool ReadState(Reader& r, const json& j, const std::string& where, AnimatorController::State& s, std::size_t& events) {
    if (!r.OnlyKeys(j, where, {"name", "length", "loop", "speed", "events"}) || !r.Text(j, "name", where, s.name, true) ||
        !r.Number(j, "length", where, s.length, false) || !r.Flag(j, "loop", where, s.loop) ||
        !r.Number(j, "speed", where, s.speed, false))
        return false;
    if (s.name.empty()) return r.Fail(where, "a state needs a name");
    if (s.length < 0) return r.Fail(where, "\"length\" must be at least 0");
    const json* list = r.List(j, "events", where, AnimatorController::kMaxEvents);
    if (!r.ok()) return false;
    if (!list) return true;
    // Two states with 3000 and 2000 events each pass the limit in List, but their total of 5000
    // fails here.
    events += list->size();
    if (events > AnimatorController::kMaxEvents) return r.Fail(where, "too many events");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = where + ".events[" + std::to_string(i) + "]";
        const json& e = (*list)[i];
        AnimatorController::Event ev;
        std::string text;
        if (!r.OnlyKeys(e, at, {"time", "message", "text"}) || !r.Number(e, "time", at, ev.time, true) ||
            !r.Text(e, "message", at, ev.message, true))
            return false;
        if (ev.message.empty()) return r.Fail(at, "an event needs a message");
        // Needs the length read above. A state without a length has length 0, so its events can
        // only be at time 0.
        if (ev.time < 0 || ev.time > s.length) return r.Fail(at, "\"time\" must lie within the state's length");
        // An absent text stays nullopt and the message goes out without an argument; a text of ""
        // is still sent as an empty string.
        if (e.contains("text")) {
            if (!r.Text(e, "text", at, text, false)) return false;
            ev.text = text;
        }
        s.events.push_back(std::move(ev));
    }
    // Stable, so events at the same time are sent in the order the document lists them.
    std::stable_sort(s.events.begin(), s.events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return true;
}

// States are read before the default state and the transitions, because those name states and Find
// turns the names into indices.
bool ReadLayer(Reader& r, const json& j, const std::string& where, AnimatorController::Layer& layer,
               std::size_t& states, std::size_t& events) {
    if (!r.OnlyKeys(j, where, {"name", "defaultState", "states", "transitions"}) ||
        !r.Text(j, "name", where, layer.name, false))
        return false;
    const json* list = r.List(j, "states", where, AnimatorController::kMaxStates);
    if (!r.ok()) return false;
    if (!list || list->empty()) return r.Fail(where, "a layer needs at least one state");
    states += list->size();
    if (states > AnimatorController::kMaxStates) return r.Fail(where, "too many states");
    std::unordered_set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        AnimatorController::State s;
        const std::string at = where + ".states[" + std::to_string(i) + "]";
        if (!ReadState(r, (*list)[i], at, s, events)) return false;
        // Find returns the first match, so a second state of the same name could never be reached.
        if (!names.insert(s.name).second) return r.Fail(at, "the state '" + s.name + "' is listed twice");
        layer.states.push_back(std::move(s));
    }
    std::string def;
    if (!r.Text(j, "defaultState", where, def, false)) return false;
    // A missing or empty name keeps index 0, the first state listed.
    if (!def.empty() && (layer.defaultState = layer.Find(def)) < 0)
        return r.Fail(where, "the default state '" + def + "' is not a state of the layer");
    // This limit holds for each layer by itself; transitions are not added up over the document as
    // states and events are.
    const json* transitions = r.List(j, "transitions", where, AnimatorController::kMaxStates);
    if (!r.ok()) return false;
    if (!transitions) return true;
    for (std::size_t i = 0; i < transitions->size(); ++i) {
        const std::string at = where + ".transitions[" + std::to_string(i) + "]";
        const json& t = (*transitions)[i];
        std::string from, to;
        AnimatorController::Transition tr;
        if (!r.OnlyKeys(t, at, {"from", "trigger", "to"}) || !r.Text(t, "from", at, from, false) ||
            !r.Text(t, "trigger", at, tr.trigger, true) || !r.Text(t, "to", at, to, true))
            return false;
        if (tr.trigger.empty()) return r.Fail(at, "a transition needs a trigger");
        // Without "from" the index stays -1, which means any state. An empty "from" is an error,
        // since no state has an empty name.
        if (t.contains("from") && (tr.from = layer.Find(from)) < 0)
            return r.Fail(at, "the state '" + from + "' is not a state of the layer");
        if ((tr.to = layer.Find(to)) < 0) return r.Fail(at, "the state '" + to + "' is not a state of the layer");
        layer.transitions.push_back(std::move(tr));
    }
    return true;
}

}  // namespace

int AnimatorController::Layer::Find(const std::string& state) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == state) return static_cast<int>(i);
    return -1;
}

bool AnimatorController::HasTrigger(const std::string& trigger) const {
    for (const auto& l : layers)
        for (const auto& t : l.transitions)
            if (t.trigger == trigger) return true;
    return false;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& doc, std::string& error) {
    // Reader takes a non-empty string as a failure already reported, so an old message would make
    // ok() false from the start.
    error.clear();
    Reader r(error);
    if (!r.OnlyKeys(doc, "controller", {"layers"})) return nullptr;
    const json* list = r.List(doc, "layers", "controller", kMaxLayers);
    if (!r.ok()) return nullptr;
    if (!list || list->empty()) return r.Fail("controller", "\"layers\" needs at least one layer"), nullptr;
    auto c = std::make_shared<AnimatorController>();
    // Totals over all layers, so the limits cannot be passed by spreading states over many layers.
    std::size_t states = 0, events = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        Layer layer;
        if (!ReadLayer(r, (*list)[i], "layers[" + std::to_string(i) + "]", layer, states, events)) return nullptr;
        c->layers.push_back(std::move(layer));
    }
    return c;
}

std::string Animator::Owner() const {
    auto go = gameObject();
    return go ? go->GetName() : std::string();
}

// Rebuilds the layers at once, since the old state indices mean nothing in the new controller.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    m_controller = std::move(controller);
    ResetLayers();
}

// Pending triggers are dropped as well. Without a controller m_layers stays empty, so layerCount()
// is 0 and the range checks elsewhere also keep m_controller from being used while null.
void Animator::ResetLayers() {
    m_triggers.clear();
    m_layers.clear();
    if (!m_controller) return;
    for (const auto& l : m_controller->layers) {
        LayerState s;
        Enter(s, l.defaultState);
        m_layers.push_back(s);
    }
}

// `entered` makes the next Step include events at exactly time 0, which it would otherwise take as
// already passed.
void Animator::Enter(LayerState& l, int state) {
    l.state = state;
    l.time = 0;
    l.entered = true;
}

void Animator::SetTrigger(const std::string& trigger) {
    if (!m_controller || !m_controller->HasTrigger(trigger)) {
        Debug::LogWarning("Animator on '" + Owner() + "': no transition uses the trigger '" + trigger + "'");
        return;
    }
    // A set, so a trigger set twice before a step still fires one transition.
    m_triggers.insert(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) { m_triggers.erase(trigger); }

void Animator::Play(const std::string& stateName, int layer) {
    const int count = layerCount();
    if (layer >= count || layer < -1) {
        Debug::LogWarning("Animator on '" + Owner() + "': there is no layer " + std::to_string(layer));
        return;
    }
    // With -1 the loop covers each layer from 0; with 2 it runs for layer 2 alone.
    for (int i = layer < 0 ? 0 : layer; i < (layer < 0 ? count : layer + 1); ++i) {
        const int s = m_controller->layers[i].Find(stateName);
        if (s < 0) continue;
        // Finding the state ends the search even when it is already current, so a lower layer in
        // that state keeps a higher one from being changed.
        if (m_layers[i].state != s) Enter(m_layers[i], s);
        return;
    }
    Debug::LogWarning("Animator on '" + Owner() + "': there is no state '" + stateName + "'" +
                      (layer < 0 ? std::string() : " on layer " + std::to_string(layer)));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= layerCount()) return info;
    const auto& l = m_layers[layer];
    const auto& s = m_controller->layers[layer].states[l.state];
    info.name = s.name;
    info.length = s.length;
    info.loop = s.loop;
    // The clock of a looping state is not wrapped: 5 seconds into a state of length 2 gives 2.5,
    // the middle of the third pass.
    info.normalizedTime = Normalized(l.time, s.length);
    return info;
}

bool Animator::IsInStateAtLeast(int layer, const std::string& stateName, float normalizedTime) const {
    if (layer < 0 || layer >= layerCount()) return false;
    const auto& l = m_layers[layer];
    const auto& s = m_controller->layers[layer].states[l.state];
    return s.name == stateName && Normalized(l.time, s.length) >= normalizedTime;
}

// Works in two phases: first all layers move and their due events are collected, then the messages
// go out. Receivers may call Play or SetController, which would upset the loop over m_layers if
// messages were sent inside it.
void Animator::Step(float dt) {
    if (!m_controller) return;
    // Points into the controller's events instead of copying them; the local `controller` below
    // keeps them alive.
    struct Due {
        const std::string* message;
        const std::optional<std::string>* text;
    };
    std::vector<Due> due;
    // Hold the controller: a receiver may change it while the events go out.
    auto controller = m_controller;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        auto& l = m_layers[i];
        const auto& layer = controller->layers[i];
        for (const auto& t : layer.transitions) {
            if ((t.from >= 0 && t.from != l.state) || !m_triggers.count(t.trigger)) continue;
            // Used up at once, so a later layer waiting for the same trigger does not see it in
            // this step.
            m_triggers.erase(t.trigger);
            // A transition into the current state restarts it, unlike Play. The break allows one
            // transition per layer and step, so a chain of two takes two steps.
            Enter(l, t.to);
            break;
        }
        const auto& s = layer.states[l.state];
        const float delta = dt * speed * s.speed;
        const float from = l.time;
        const bool inclusive = l.entered;
        // Written as !(delta > 0) so that NaN counts as no movement. A state just entered still
        // goes on while paused, to send its events at time 0.
        if (!(delta > 0) && !inclusive) continue;
        // Negative or non-finite steps add nothing, so the clock never runs backwards.
        l.time = std::max(0.0f, from + (std::isfinite(delta) ? std::max(delta, 0.0f) : 0.0f));
        l.entered = false;
        const float to = l.time;
        // The start is left out unless the state was just entered, so an event on a step boundary
        // is sent once: a step from 0 to 0.5 sends an event at 0.5, and the next from 0.5 to 1
        // does not.
        auto inRange = [&](float at) { return (inclusive ? at >= from : at > from) && at <= to; };
        // Length 0 must take this branch even when looping, as the pass numbers below divide by
        // the length.
        if (!s.loop || s.length <= 0) {
            for (const auto& e : s.events)
                if (inRange(e.time)) due.push_back({&e.message, &e.text});
            continue;
        }
        // With length 1, a step from 0.9 to 2.1 looks at passes 0, 1 and 2; an event at 0.5 falls
        // at 0.5, 1.5 and 2.5, and only 1.5 is in range.
        const double firstPass = std::floor(from / s.length);
        // The clock has already moved the full distance, so events in passes beyond the bound are
        // dropped, not sent later.
        const double lastPass = std::min<double>(std::floor(to / s.length), firstPass + kMaxPassesPerStep);
        for (double pass = firstPass; pass <= lastPass; ++pass)
            for (const auto& e : s.events)
                if (inRange(static_cast<float>(pass * s.length + e.time))) due.push_back({&e.message, &e.text});
    }
    if (due.empty()) return;
    auto go = gameObject();
    if (!IsAlive(go)) return;
    // Events go out layer by layer, by time within each layer. The loop reads only locals, so
    // changes a receiver makes to this animator do not disturb it.
    for (const auto& d : due) {
        std::any arg;
        if (d.text->has_value()) arg = **d.text;
        World::Guarded([&] { go->SendMessage(*d.message, arg); });
        // A receiver may destroy the object; the remaining events are then dropped.
        if (!IsAlive(go)) return;
    }
}

void Animator::StepAll(float dt) {
    // Tested just before each step, because a message from an earlier animator can disable a later
    // one.
    for (const auto& a : Enabled().Live())
        if (a->isActiveAndEnabled()) a->Step(dt);
}

// Enabling again starts from the default states and forgets pending triggers.
void Animator::OnEnable() {
    ResetLayers();
    Enabled().Add(std::static_pointer_cast<Animator>(shared_from_this()));
}

// The layers are left as they are, so state queries still answer while disabled.
void Animator::OnDisable() { Enabled().Remove(this); }

// The static local runs the registration on the first call only. The controller goes through
// SetController so that the layers are rebuilt, while speed is a plain field.
void RegisterAnimatorType() {
    static const bool once = [] {
        ComponentRegistry::Register<Animator>("Animator")
            .Property<std::shared_ptr<AnimatorController>>(
                "runtimeAnimatorController", [](const Animator& a) { return a.runtimeAnimatorController(); },
                [](Animator& a, const std::shared_ptr<AnimatorController>& c) { a.SetController(c); })
            .Field("speed", &Animator::speed);
        return true;
    }();
    (void)once;
}

namespace {
// Registers the type during static initialisation; later calls then do nothing.
[[maybe_unused]] const bool kRegistered = (RegisterAnimatorType(), true);
}  // namespace

}  // namespace engine
