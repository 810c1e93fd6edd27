#pragma once
// Turns horizontal swipes into previous-page and next-page notices for scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

class GestureSlider : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnPrePageDelegate, "GestureSlider.OnPrePageDelegate", void());
    ORV_CALLBACK_TYPE(OnNextPageDelegate, "GestureSlider.OnNextPageDelegate", void());

    std::string GetTypeName() const override { return "GestureSlider"; }

    // Each may be null (no callback).
    std::shared_ptr<OnPrePageDelegate> OnPrePage;
    std::shared_ptr<OnNextPageDelegate> OnNextPage;
};
