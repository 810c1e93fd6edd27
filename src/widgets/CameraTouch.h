#pragma once
// Casts touches through its camera and tells scripts which scene object a touch went down on,
// came up on or was cancelled over.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"

namespace Orv {

class CameraTouch : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(TouchDelegate, "Orv.CameraTouch.TouchDelegate", void(std::shared_ptr<engine::GameObject> go));

    std::string GetTypeName() const override { return "CameraTouch"; }

    // Each may be null (no callback).
    std::shared_ptr<TouchDelegate> touchDown;
    std::shared_ptr<TouchDelegate> touchUp;
    std::shared_ptr<TouchDelegate> touchCancel;
};

}  // namespace Orv
