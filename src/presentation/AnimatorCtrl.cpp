/*
 * Drives the animator on its object and passes its milestones on to optional callbacks. Awake
 * finds the animator and registers the message names through which clip events reach the receiver
 * methods, so show and hide reports depend on events in the clips. The end of a played state is
 * instead found by polling: Play stores the state and layer, and Update asks about them until the
 * state is done, then invokes OnPlayEnd and clears them.
 */
#include "AnimatorCtrl.h"

#include <any>
#include <stdexcept>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"

void AnimatorCtrl::Awake() {
    m_animator = GetComponent<engine::Animator>();
    RegisterMessage("OnShowStartEvent", [this](const std::any&) { OnShowStartEvent(); });
    RegisterMessage("OnShowEndEvent", [this](const std::any&) { OnShowEndEvent(); });
    RegisterMessage("OnHideStartEvent", [this](const std::any&) { OnHideStartEvent(); });
    RegisterMessage("OnHideEndEvent", [this](const std::any&) { OnHideEndEvent(); });
    RegisterMessage("EventCallFunc", [this](const std::any& arg) {
        // The cast matches a std::string exactly; an empty argument or one of another type arrives
        // as no name.
        if (const auto* text = std::any_cast<std::string>(&arg)) EventCallFunc(*text);
        else EventCallFunc(std::nullopt);
    });
}

const engine::Animator& AnimatorCtrl::Required() const {
    // IsAlive is asked rather than the pointer alone, since a held pointer can outlast the
    // animator's life in the scene.
    if (!engine::IsAlive(m_animator))
        throw std::runtime_error("AnimatorCtrl on '" + (gameObject() ? gameObject()->GetName() : std::string()) + "' has no animator");
    return *m_animator;
}

void AnimatorCtrl::StartShowAnim() {
    if (engine::IsAlive(m_animator)) m_animator->SetTrigger("Show");
}

void AnimatorCtrl::StartHideAnim() {
    if (engine::IsAlive(m_animator) && !CheckAnimatorIsPlaying(0, "Show")) m_animator->SetTrigger("Hide");
}

bool AnimatorCtrl::CheckAnimatorIsPlaying(int layerIndex, const std::string& stateName) const {
    // True means "not finished in this state", which includes the layer being in some other state.
    // At 0.4 of the state's run the result is true, at 1.0 it is false.
    return !Required().IsInStateAtLeast(layerIndex, stateName, 1.0f);
}

void AnimatorCtrl::Play(const std::string& stateName, int layer) {
    Required();
    m_animator->Play(stateName, layer);
    // Stored after the animator accepted the call. A new Play before the end replaces the stored
    // name, so the earlier state's end goes unreported.
    m_clipName = stateName;
    m_layerIndex = layer;
}

void AnimatorCtrl::PauseAni() {
    Required();
    m_animator->speed = 0;
}

void AnimatorCtrl::ResoureAni() {
    Required();
    m_animator->speed = 1;
}

void AnimatorCtrl::OnShowStartEvent() {
    if (OnShowStart) OnShowStart->Invoke();
}
void AnimatorCtrl::OnShowEndEvent() {
    if (OnShowEnd) OnShowEnd->Invoke();
}
void AnimatorCtrl::OnHideStartEvent() {
    if (OnHideStart) OnHideStart->Invoke();
}
void AnimatorCtrl::OnHideEndEvent() {
    if (OnHideEnd) OnHideEnd->Invoke();
}
void AnimatorCtrl::EventCallFunc(const std::optional<std::string>& eventName) {
    if (OnEventCall) OnEventCall->Invoke(eventName);
}

void AnimatorCtrl::Update() {
    // Before the first Play no name is remembered, and no state has an empty name.
    if (!engine::IsAlive(m_animator) || !m_clipName || m_clipName->empty()) return;
    if (CheckAnimatorIsPlaying(m_layerIndex, *m_clipName)) return;
    // The report is disarmed whether or not the callback succeeds, so a failing callback is
    // not called again every frame.
    struct Disarm {
        AnimatorCtrl& self;
        ~Disarm() {
            self.m_layerIndex = 0;
            self.m_clipName = std::string();
        }
    } disarm{*this};
    if (OnPlayEnd) OnPlayEnd->Invoke();
}

namespace {
// Registers the type during static initialisation; the constant exists just to run the lambda.
[[maybe_unused]] const bool kRegistered = [] {
    engine::ComponentRegistry::Register<AnimatorCtrl>("AnimatorCtrl");
    return true;
}();
}  // namespace
