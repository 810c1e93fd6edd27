#pragma once
// Plays its object's show, hide and other animations and reports their starts, ends and
// animation events to scripts.
//
// The show and hide go through the triggers "Show" and "Hide"; a hide is set only once layer 0
// has finished its state "Show" (asked earlier, it is dropped, not queued). Play remembers the
// state it played, and the next Update in which that state has run to its end reports it once
// through OnPlayEnd. The animation events of the content's clips call the five receivers by
// name on the object.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace engine {
class Animator;
}

class AnimatorCtrl : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnEventCallDelegate, "AnimatorCtrl.OnEventCallDelegate",
                      void(std::optional<std::string> eventName));
    ORV_CALLBACK_TYPE(OnShowStartDelegate, "AnimatorCtrl.OnShowStartDelegate", void());
    ORV_CALLBACK_TYPE(OnShowEndDelegate, "AnimatorCtrl.OnShowEndDelegate", void());
    ORV_CALLBACK_TYPE(OnHideStartDelegate, "AnimatorCtrl.OnHideStartDelegate", void());
    ORV_CALLBACK_TYPE(OnHideEndDelegate, "AnimatorCtrl.OnHideEndDelegate", void());
    ORV_CALLBACK_TYPE(OnPlayEndDelegate, "AnimatorCtrl.OnPlayEndDelegate", void());

    std::string GetTypeName() const override { return "AnimatorCtrl"; }

    // Each may be null (no callback).
    std::shared_ptr<OnEventCallDelegate> OnEventCall;
    std::shared_ptr<OnShowStartDelegate> OnShowStart;
    std::shared_ptr<OnShowEndDelegate> OnShowEnd;
    std::shared_ptr<OnHideStartDelegate> OnHideStart;
    std::shared_ptr<OnHideEndDelegate> OnHideEnd;
    std::shared_ptr<OnPlayEndDelegate> OnPlayEnd;

    // The animator on the same object when this component woke (null when there was none).
    const std::shared_ptr<engine::Animator>& animator() const { return m_animator; }

    // Without an animator these three do nothing.
    void StartShowAnim();
    void playAni() { StartShowAnim(); }
    void StartHideAnim();

    // Without an animator these throw (a script error at the binding).
    bool CheckAnimatorIsPlaying(int layerIndex, const std::string& stateName) const;
    void Play(const std::string& stateName, int layer = 0);
    void PauseAni();
    void ResoureAni();

    // The receivers of animation events; scripts may call them too.
    void OnShowStartEvent();
    void OnShowEndEvent();
    void OnHideStartEvent();
    void OnHideEndEvent();
    void EventCallFunc(const std::optional<std::string>& eventName);

    // The state and layer of the last Play; no name at first, empty once its end was reported.
    const std::optional<std::string>& clipName() const { return m_clipName; }
    int layerIndex() const { return m_layerIndex; }

protected:
    void Awake() override;
    void Update() override;

private:
    const engine::Animator& Required() const;

    std::shared_ptr<engine::Animator> m_animator;
    std::optional<std::string> m_clipName;
    int m_layerIndex = 0;
};
