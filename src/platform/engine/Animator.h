#pragma once
// The state-machine animator. A controller asset (".controller.json") holds layers; each layer
// has states (name, length, loop, speed, animation events) and transitions fired by triggers,
// from one state or from any state. The animator component runs one current state per layer:
// once a frame, after the behaviours' Update, it takes the first transition whose trigger is set
// (the trigger is used up), advances the state's time by the scaled frame time x its speed x
// the state's speed, and sends each animation event passed to its object as a message (the
// event's text, when it has one, as the argument). Nothing is drawn. Main thread only.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Component.h"
#include "assets/AssetTypes.h"

namespace engine {

class AnimatorController : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Controller;
    std::string GetTypeName() const override { return "AnimatorController"; }

    struct Event {
        float time = 0;  // seconds into the state
        std::string message;
        std::optional<std::string> text;
    };
    struct State {
        std::string name;
        float length = 0;  // seconds
        bool loop = false;
        float speed = 1;
        std::vector<Event> events;  // by time
    };
    struct Transition {
        int from = -1;  // a state index, or -1 for any state
        std::string trigger;
        int to = 0;
    };
    struct Layer {
        std::string name;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> transitions;  // tried in this order
        int Find(const std::string& state) const;
    };

    std::vector<Layer> layers;

    // True when some transition uses the trigger.
    bool HasTrigger(const std::string& trigger) const;

    // Limits of one document: it is outside input.
    static constexpr std::size_t kMaxLayers = 64;
    static constexpr std::size_t kMaxStates = 1024;
    static constexpr std::size_t kMaxEvents = 4096;

    // Null with `error` set for a document not of the controller's form.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, std::string& error);
};

// What the current state of a layer is.
struct AnimatorStateInfo {
    std::string name;  // empty for a layer that does not exist
    float length = 0;
    bool loop = false;
    // State time / length; it passes 1 at the end of each pass, looping or not. 1 for a state of
    // length 0.
    float normalizedTime = 0;
    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Behaviour {
public:
    std::string GetTypeName() const override { return "Animator"; }

    // Changing the controller starts its layers afresh.
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return m_controller; }
    void SetController(std::shared_ptr<AnimatorController> controller);

    float speed = 1;

    int layerCount() const { return static_cast<int>(m_layers.size()); }
    // Kept until a transition uses it; an unknown trigger is warned about and not kept.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(const std::string& trigger) const { return m_triggers.count(trigger) != 0; }
    // Plays the state on the layer (-1: the first layer that has it). A state that is not current
    // starts at 0; the current one keeps its time. An unknown state or layer: a warning, no change.
    void Play(const std::string& stateName, int layer = -1);
    // An empty state for a missing layer (not logged).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The same test without building the record: the layer is in the named state and its
    // normalised time is at least `normalizedTime`.
    bool IsInStateAtLeast(int layer, const std::string& stateName, float normalizedTime) const;

    // One frame's advance by dt seconds of scaled time.
    void Step(float dt);
    // Every enabled animator of an active object, in enable order (the frame loop calls it).
    static void StepAll(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerState {
        int state = -1;
        float time = 0;  // state seconds, speeds applied
        bool entered = true;  // events at the current time are still due
    };
    std::string Owner() const;
    void ResetLayers();
    void Enter(LayerState& l, int state);

    std::shared_ptr<AnimatorController> m_controller;
    std::vector<LayerState> m_layers;
    std::set<std::string> m_triggers;
};

// Registers the component type for content (once).
void RegisterAnimatorType();

}  // namespace engine
