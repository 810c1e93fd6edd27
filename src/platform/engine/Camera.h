#pragma once
// The camera component: what a camera sees (orthographic size or vertical field of view, the
// clipping planes) and where on the screen it draws (its viewport rectangle, in fractions of
// the screen). Nothing is drawn; every value is kept so that the code sizing or moving a camera
// can be checked. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Math.h"

namespace engine {

class Camera : public Behaviour {
public:
    std::string GetTypeName() const override { return "Camera"; }

    enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    bool orthographic = false;
    // Half the height of the view in world units (orthographic cameras).
    float orthographicSize = 5.0f;
    // The vertical field of view in degrees (perspective cameras).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Drawing order among cameras: lower first.
    float depth = 0.0f;
    int cullingMask = -1;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};

    // The viewport in fractions of the screen, (0, 0) the bottom-left corner. Set clamps it to
    // the screen, as the drawing would.
    const Rect& rect() const { return m_rect; }
    void SetRect(const Rect& r);
    // The viewport in screen pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the viewport in pixels.
    float aspect() const;

    // The enabled cameras of active objects, in the order they were enabled.
    static std::vector<std::shared_ptr<Camera>> allCameras();
    static int allCamerasCount();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Rect m_rect{0, 0, 1, 1};
};

}  // namespace engine
