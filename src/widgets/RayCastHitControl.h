#pragma once
// Casts rays from the pointer into the scene and tells scripts which object a press went down
// on, came up on or clicked.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"

class RayCastHitControl : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(HitDelegate, "RayCastHitControl.HitDelegate", void(std::shared_ptr<engine::GameObject> go));

    std::string GetTypeName() const override { return "RayCastHitControl"; }

    // Each may be null (no callback).
    std::shared_ptr<HitDelegate> OnDownHit;
    std::shared_ptr<HitDelegate> OnUpHit;
    std::shared_ptr<HitDelegate> OnClickHit;
};
