#pragma once
// Casts rays from the pointer into the scene and tells scripts which object a press went down
// on, came up on or clicked (a release on the object pressed on, with no move of the first
// touch between). Frames where the first touch is over UI are skipped. Each press starts
// afresh: the moved mark and the pressed object of an earlier press whose release was skipped
// over UI are cleared before its hit test.
#include <memory>
#include <string>

#include "engine/Camera.h"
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

    // The camera the rays start from; without one nothing happens.
    std::shared_ptr<engine::Camera> Camera;

    std::shared_ptr<engine::GameObject> pressedObject() const { return m_pressed.lock(); }
    bool moved() const { return m_moved; }

protected:
    void Update() override;

private:
    std::weak_ptr<engine::GameObject> m_pressed;
    bool m_moved = false;
};
