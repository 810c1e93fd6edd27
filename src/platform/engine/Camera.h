#pragma once
// The camera component: what a camera sees (orthographic size or vertical field of view, the
// clipping planes) and where on the screen it draws (its viewport rectangle, in fractions of
// the screen). Nothing is drawn; every value is kept so that the code sizing or moving a camera
// can be checked, and points move between world, viewport and screen through the camera's real
// projection. Main thread only.
//
// The camera looks along its transform's forward axis (+z rotated by its rotation), +y up.
// A camera with a target texture draws into it instead of the screen: its pixel rectangle and
// aspect are then the texture's, and screen points are that texture's pixels.
//
// The render phase (RenderAll, once a frame after late update) takes the enabled cameras by
// depth, lower first (enable order among equal depths), and for each calls the after-render
// callback (OnRenderObject) of every started, enabled behaviour on an active object, so that
// whatever draws itself draws once per camera.
//
// Screen points are pixels from the screen's bottom-left corner with z the distance in front of
// the camera along that axis; viewport points are fractions of the camera's viewport rectangle
// with the same z.
#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Math.h"
#include "Matrix4x4.h"

namespace engine {

class RenderTexture;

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

    // Where the camera draws: a render texture, or null for the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return m_targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);

    // The viewport in fractions of the screen, (0, 0) the bottom-left corner. Set clamps it to
    // the screen, as the drawing would.
    const Rect& rect() const { return m_rect; }
    void SetRect(const Rect& r);
    // The viewport in pixels of the screen, or of the target texture.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height of the viewport in pixels.
    float aspect() const;

    // The first enabled camera, in enable order, whose object is tagged "MainCamera"; null when
    // there is none.
    static std::shared_ptr<Camera> main();

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // The ray from the near clipping plane through the screen (or viewport) point: along the
    // forward axis for an orthographic camera, away from the camera's position otherwise.
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;
    // World units that one screen pixel covers at a distance in front of the camera.
    float WorldUnitsPerPixel(float distance) const;

    // Camera space to clip space: the orthographic box or the perspective frustum onto -1..1,
    // the camera looking down -z of that space as the projection's convention has it.
    Matrix4x4 projectionMatrix() const;

    // The enabled cameras of active objects, in the order they were enabled.
    static std::vector<std::shared_ptr<Camera>> allCameras();
    static int allCamerasCount();

    // Renders this camera now: it becomes `current`, its target texture (if any) counts the
    // render, and every started, enabled behaviour of an active object gets OnRenderObject.
    // A disabled camera or one on an inactive object renders nothing.
    void Render();
    // The render phase: every enabled camera, by depth.
    static void RenderAll();
    // The camera rendering now; null outside a render.
    static std::shared_ptr<Camera> current();
    // How many times this camera rendered.
    int renderCount() const { return m_renderCount; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera space: x right, y up, z forward, from the camera's position.
    Vector3 ToCameraSpace(const Vector3& world) const;
    Vector3 FromCameraSpace(const Vector3& local) const;
    // Half the view's height and width at one unit of distance (perspective) or in all
    // (orthographic).
    float HalfHeight() const;

    Rect m_rect{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> m_targetTexture;
    int m_renderCount = 0;
    bool m_rendering = false;
};

}  // namespace engine
