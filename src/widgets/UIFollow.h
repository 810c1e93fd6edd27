#pragma once
// Keeps a UI element over a world object: each frame the target's world position goes to the
// screen through the main camera and from there, through the canvas's camera, onto the plane of
// the element's own rectangle, where the element is put. Without a target, a canvas or a main
// camera it does nothing. Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Canvas;
class RectTransform;
class Transform;
}  // namespace engine

class UIFollow : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "UIFollow"; }
    std::shared_ptr<engine::Transform> target;
    std::shared_ptr<engine::Canvas> canvas;
    std::shared_ptr<engine::RectTransform> recTransform;
    // The last position computed.
    engine::Vector3 mousePos{};

    // The placement of one frame.
    void Follow();

protected:
    void Awake() override;
    void Update() override { Follow(); }
};
