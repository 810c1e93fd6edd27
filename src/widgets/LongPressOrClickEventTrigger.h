#pragma once
// Tells a long press on its UI object apart from a click and reports either to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

class LongPressOrClickEventTrigger : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnLongPressDelegate, "LongPressOrClickEventTrigger.OnLongPressDelegate", void());
    ORV_CALLBACK_TYPE(OnClickDelegate, "LongPressOrClickEventTrigger.OnClickDelegate", void());
    ORV_CALLBACK_TYPE(OnLongPressExitDelegate, "LongPressOrClickEventTrigger.OnLongPressExitDelegate", void());

    std::string GetTypeName() const override { return "LongPressOrClickEventTrigger"; }

    // Each may be null (no callback).
    std::shared_ptr<OnLongPressDelegate> OnLongPressBegin;
    std::shared_ptr<OnClickDelegate> OnClick;
    std::shared_ptr<OnLongPressExitDelegate> OnLongPressExit;
};
