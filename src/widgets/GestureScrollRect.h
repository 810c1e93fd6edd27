#pragma once
// A scroll area driven by pan and pinch gestures (a world map view): reports scrolling,
// scaling, drags and clicks to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace Orv {

class GestureScrollRect : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnScrollToWorldDelegate, "Orv.GestureScrollRect.OnScrollToWorldDelegate", void(float x, float y));
    ORV_CALLBACK_TYPE(OnScrollToCenterDelegate, "Orv.GestureScrollRect.OnScrollToCenterDelegate", void());
    ORV_CALLBACK_TYPE(OnPositionChangeDelegate, "Orv.GestureScrollRect.OnPositionChangeDelegate", bool());
    ORV_CALLBACK_TYPE(OnScaleChangeDelegate, "Orv.GestureScrollRect.OnScaleChangeDelegate", void());
    ORV_CALLBACK_TYPE(OnDragBeginDelegate, "Orv.GestureScrollRect.OnDragBeginDelegate", void());
    ORV_CALLBACK_TYPE(OnDragEndDelegate, "Orv.GestureScrollRect.OnDragEndDelegate", void());
    ORV_CALLBACK_TYPE(OnScrollAnimationDelegate, "Orv.GestureScrollRect.OnScrollAnimationDelegate", void());
    ORV_CALLBACK_TYPE(OnClickDelegate, "Orv.GestureScrollRect.OnClickDelegate", void(float x, float y));

    std::string GetTypeName() const override { return "GestureScrollRect"; }

    // Each may be null (no callback).
    std::shared_ptr<OnScrollToWorldDelegate> OnScrollToWorld;
    std::shared_ptr<OnScrollToCenterDelegate> OnScrollToCenter;
    std::shared_ptr<OnPositionChangeDelegate> OnPositionChange;
    std::shared_ptr<OnScaleChangeDelegate> OnScaleChange;
    std::shared_ptr<OnDragBeginDelegate> OnDragBegin;
    std::shared_ptr<OnDragEndDelegate> OnDragEnd;
    std::shared_ptr<OnScrollAnimationDelegate> OnScrollAnimationEnd;
    std::shared_ptr<OnClickDelegate> OnClick;
};

}  // namespace Orv
