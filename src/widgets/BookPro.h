#pragma once
// A book whose pages turn under the pointer; reports clicks on its five click areas to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

class BookPro : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OneClickDelegate, "BookPro.OneClickDelegate", void());
    ORV_CALLBACK_TYPE(TwoClickDelegate, "BookPro.TwoClickDelegate", void());
    ORV_CALLBACK_TYPE(ThreeClickDelegate, "BookPro.ThreeClickDelegate", void());
    ORV_CALLBACK_TYPE(FourClickDelegate, "BookPro.FourClickDelegate", void());
    ORV_CALLBACK_TYPE(FiveClickDelegate, "BookPro.FiveClickDelegate", void());

    std::string GetTypeName() const override { return "BookPro"; }

    // Each may be null (no callback).
    std::shared_ptr<OneClickDelegate> OneClick;
    std::shared_ptr<TwoClickDelegate> TwoClick;
    std::shared_ptr<ThreeClickDelegate> ThreeClick;
    std::shared_ptr<FourClickDelegate> FourClick;
    std::shared_ptr<FiveClickDelegate> FiveClick;
};
