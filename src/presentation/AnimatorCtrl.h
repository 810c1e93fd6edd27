#pragma once
// Plays its object's show, hide and other animations and reports their starts, ends and
// animation events to scripts.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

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
};
