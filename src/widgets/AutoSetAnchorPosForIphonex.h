#pragma once
// Insets its own rect transform on the two notched screen sizes (1125 x 2436 and 2436 x 1125),
// in units of the reference height of `mCanvas`'s canvas scaler; any other size is left alone.
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {
class Canvas;
}

class AutoSetAnchorPosForIphonex : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AutoSetAnchorPosForIphonex"; }

    std::shared_ptr<engine::Canvas> mCanvas;

protected:
    void Awake() override;
};
