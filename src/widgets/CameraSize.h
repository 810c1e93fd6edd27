#pragma once
// Sizes the UI camera's orthographic view from the canvas scaler's reference resolution and
// closes the screen margins the reference frame leaves uncovered with border images: left and
// right ones when the screen is wider than the frame, top and bottom ones when it is taller.
// It sits on the UI root's own object; the UI root drives it after start.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace Orv {

class CameraSize : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "CameraSize"; }

    bool enableLeftRightBlackEdge = true;
    bool enableTopBottomBlackEdge = true;
    std::shared_ptr<engine::Camera> camera;
    engine::Vector2 m_referenceResolution{0, 0};
    float m_referencePixelsPerUnit = 0;
    std::shared_ptr<engine::GameObject> m_leftObj, m_rightObj, m_topObj, m_bottomObj;

    // Makes the border images the screen needs and sets the camera's orthographic size.
    void ResizeOrthographicSize();
    void SetFieldOfView(float degrees);
    // Shows or hides the left and right images (the top and bottom ones) there are.
    void DisplayLeftImage(bool show);
    void DisplayTopImage(bool show);

protected:
    void Awake() override;
    void Start() override;

private:
    // Replaces a pair with new images of thickness t; nothing for t <= 0.
    void MakePair(bool leftRight, float t);
    std::shared_ptr<engine::GameObject> MakeBorder(const std::string& name, const engine::Vector2& anchorMin,
                                                   const engine::Vector2& anchorMax, const engine::Vector2& size,
                                                   const engine::Vector3& offset,
                                                   const std::shared_ptr<engine::GameObject>& parent);
};

}  // namespace Orv
