// Camera projection: the main camera, world, viewport and screen points through orthographic
// and perspective cameras with their viewport rectangles, screen rays, screen points in a
// rectangle's plane, and screen-space-camera canvases filling their camera's view.
#include <gtest/gtest.h>

#include <cmath>

#include "FrameDriver.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace testsupport;

namespace {

constexpr float kTol = 1e-3f;

void ExpectNear(const Vector3& got, const Vector3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// By default the camera sits 10 units back on z and looks along +z, so a point at z = 0 has depth
// 10. The tag decides whether Camera::main considers it.
std::shared_ptr<Camera> MakeCamera(const std::string& tag, bool ortho, const Vector3& pos = {0, 0, -10},
                                   const Quaternion& rot = Quaternion::identity()) {
    auto go = GameObject::Create("Cam");
    go->tag = tag;
    go->transform()->SetPosition(pos);
    go->transform()->SetRotation(rot);
    auto cam = go->AddComponent<Camera>();
    cam->orthographic = ortho;
    return cam;
}

std::shared_ptr<RectTransform> MakeRect(const std::shared_ptr<Transform>& parent, const Vector2& size,
                                        const Vector3& local = {}) {
    // The true argument gives the object a RectTransform, which the unchecked cast below relies
    // on.
    auto go = GameObject::Create("Rect", true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    if (parent) rt->SetParent(parent, false);
    rt->sizeDelta = size;
    // Set after parenting, so the position is relative to the parent; without a parent it is the
    // world position.
    rt->SetLocalPosition(local);
    return rt;
}

}  // namespace

TEST(CameraMain, IsTheFirstEnabledCameraTaggedMain) {
    FrameDriver frames;
    // No camera exists yet, and the answer is null, not an error.
    EXPECT_EQ(Camera::main(), nullptr);
    auto plain = MakeCamera("Untagged", true);
    auto first = MakeCamera("MainCamera", true);
    auto second = MakeCamera("MainCamera", false);
    EXPECT_EQ(Camera::main(), first);
    // Being tagged is not enough: a disabled camera is passed over, and below so is one whose
    // object is inactive.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    first->SetEnabled(true);
    second->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), first);
    // The camera object is still held by the local pointer, so destruction itself has to take it
    // out of the running.
    Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(Camera::main(), second);
}

TEST(CameraProjection, OrthographicPointsMapThroughTheViewportAndBack) {
    FrameDriver frames;
    Screen::SetResolution(1000, 500);
    // One camera setup with a world point and the screen point it must land on. Screen x and y are
    // pixels from the lower left, and z is the distance in front of the camera.
    struct Case {
        Rect viewport;
        Vector3 camPos;
        float size;
        Vector3 world;
        Vector3 screen;
    };
    // orthographicSize is half the view's height. Size 5 gives 10 units over 500 pixels, 50 pixels
    // a unit, so x = 10 lands at 500 + 10 * 50 = 1000. In the last case size 2.5 gives 100 pixels
    // a unit, so x = 500 + 10 * 100 = 1500, and z = -20 - (-10) = -10.
    const Case cases[] = {
        // Full screen, size 5: the view is 20 x 10 units over 1000 x 500 pixels.
        {{0, 0, 1, 1}, {0, 0, -10}, 5, {0, 0, 0}, {500, 250, 10}},
        {{0, 0, 1, 1}, {0, 0, -10}, 5, {10, 5, 0}, {1000, 500, 10}},
        {{0, 0, 1, 1}, {0, 0, -10}, 5, {-10, -5, 3}, {0, 0, 13}},
        {{0, 0, 1, 1}, {2, 1, -10}, 5, {2, 1, 0}, {500, 250, 10}},
        // The right half: 500 x 500 pixels seeing 10 x 10 units.
        {{0.5f, 0, 0.5f, 1}, {0, 0, -10}, 5, {0, 0, 0}, {750, 250, 10}},
        {{0.5f, 0, 0.5f, 1}, {0, 0, -10}, 5, {5, -5, 0}, {1000, 0, 10}},
        // Beyond the view and behind the camera still project.
        {{0, 0, 1, 1}, {0, 0, -10}, 2.5f, {10, 0, -20}, {1500, 250, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y << "," << c.world.z);
        auto cam = MakeCamera("MainCamera", true, c.camPos);
        cam->orthographicSize = c.size;
        cam->SetRect(c.viewport);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        // The same pair is used backwards: the depth in screen z is what makes the inverse unique.
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        const Ray ray = cam->ScreenPointToRay(c.screen);
        // Orthographic rays are parallel, so the direction is the camera's forward for every pixel
        // and only the origin moves.
        ExpectNear(ray.direction, {0, 0, 1});
        ExpectNear(ray.origin, {c.world.x, c.world.y, c.camPos.z + cam->nearClipPlane});
        // Removed in each round so that cameras from earlier cases do not pile up in the scene.
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST(CameraProjection, PerspectivePointsDivideByDepthAndRaysPassThroughThem) {
    FrameDriver frames;
    Screen::SetResolution(800, 400);
    // 90 degrees: at depth d the view is 2d high and 4d wide.
    struct Case {
        Quaternion rot;
        Vector3 world;
        Vector3 screen;
    };
    // In the third case depth is 20, so the view is 40 high and 80 wide: x = 400 + 20 / 80 * 800 =
    // 600 and y = 200 + 10 / 40 * 400 = 300. The second has the same x and y at depth 10 and
    // reaches the corner instead.
    const Case cases[] = {
        {Quaternion::identity(), {0, 0, 0}, {400, 200, 10}},
        {Quaternion::identity(), {20, 10, 0}, {800, 400, 10}},
        {Quaternion::identity(), {20, 10, 10}, {600, 300, 20}},
        {Quaternion::identity(), {-10, -5, -5}, {0, 0, 5}},
        // Turned 90 degrees about y the camera looks along +x: world +x is depth, -z is right.
        {Quaternion::Euler(0, 90, 0), {10, 0, 0}, {400, 200, 10}},
        {Quaternion::Euler(0, 90, 0), {10, 0, -20}, {800, 200, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.world.x << "," << c.world.y << "," << c.world.z);
        // The turned camera sits at the origin, so its depth is simply world x: 10 in both of its
        // cases.
        const Vector3 pos = c.rot == Quaternion::identity() ? Vector3{0, 0, -10} : Vector3{0, 0, 0};
        auto cam = MakeCamera("MainCamera", false, pos, c.rot);
        // The angle is vertical. At 90 degrees half the view's height equals the depth, since tan
        // 45 = 1, and the 2:1 screen doubles that for the width.
        cam->fieldOfView = 90;
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        const Ray ray = cam->ScreenPointToRay(c.screen);
        EXPECT_NEAR(ray.direction.Magnitude(), 1, kTol);
        // The ray starts on the near plane and runs through the world point.
        ExpectNear(cam->WorldToScreenPoint(ray.origin), {c.screen.x, c.screen.y, cam->nearClipPlane});
        // Both directions have length 1, so they can be compared part by part without knowing how
        // far away the point is.
        const Vector3 toPoint = (c.world - ray.origin).Normalized();
        ExpectNear(toPoint, ray.direction);
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST(CameraProjection, ViewportAndScreenPointsConvertAndAnEmptyViewportGivesNoNaN) {
    FrameDriver frames;
    Screen::SetResolution(1000, 500);
    auto cam = MakeCamera("MainCamera", true);
    // On the 1000 x 500 screen this is a 500 x 250 pixel area whose lower left corner is at (200,
    // 200).
    cam->SetRect({0.2f, 0.4f, 0.5f, 0.5f});
    // 200 + 0.5 * 500 = 450 and 200 + 0.5 * 250 = 325; z is a depth and passes through unchanged.
    ExpectNear(cam->ViewportToScreenPoint({0.5f, 0.5f, 7}), {450, 325, 7});
    // The area's own corner maps to (0, 0), so viewport points are relative to the camera's
    // rectangle and not to the whole screen.
    ExpectNear(cam->ScreenToViewportPoint({200, 200, 1}), {0, 0, 1});
    ExpectNear(cam->WorldToViewportPoint(cam->ViewportToWorldPoint({0.25f, 0.75f, 4})), {0.25f, 0.75f, 4});
    // Starting at the top edge leaves no pixel rows, so the conversions below have a zero height
    // to divide by and a zero-sized view to take an aspect from.
    cam->SetRect({0, 1, 1, 1});  // no height
    for (const Vector3 p : {cam->ScreenToWorldPoint({10, 10, 5}), cam->WorldToScreenPoint({1, 2, 3}),
                            cam->ScreenPointToRay({3, 3, 0}).origin}) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // The empty viewport stays in place, so the next point combines it with a depth of 0: both the
    // point and the camera are at z = -10.
    cam->orthographic = false;
    // A point on the camera's own plane has no perspective projection: it stays finite.
    const Vector3 s = cam->WorldToScreenPoint({1, 1, -10});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
}

TEST(RectTransformUtility, ScreenPointsMeetARectanglesPlaneOrMissIt) {
    FrameDriver frames;
    Screen::SetResolution(1000, 500);
    auto cam = MakeCamera("MainCamera", true, {0, 0, -10});
    // The rectangle is 4 x 2 around (1, 1), so it spans x from -1 to 3 and y from 0 to 2 in the
    // plane z = 5.
    auto rect = MakeRect(nullptr, {4, 2}, {1, 1, 5});
    struct Case {
        std::shared_ptr<Camera> cam;
        Vector2 screen;
        bool hit;
        Vector2 local;
        bool inside;
    };
    // Pixel (650, 350) is world (3, 2), less the centre (1, 1) gives local (2, 1): exactly the
    // corner, which counts as inside. Pixel (700, 300) is world (4, 1) and local (3, 0), past the
    // half width of 2.
    const Case cases[] = {
        // Through the camera: 50 pixels a unit, (500, 250) the world origin.
        {cam, {550, 300}, true, {0, 0}, true},
        {cam, {650, 350}, true, {2, 1}, true},
        {cam, {700, 300}, true, {3, 0}, false},
        // Overlay: the screen point is the world point.
        {nullptr, {2, 0}, true, {1, -1}, true},
        {nullptr, {10, 1}, true, {9, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.cam ? "camera " : "overlay ") << c.screen.x << "," << c.screen.y);
        // Starts far from every expected value, so an output that was never written is noticed.
        Vector2 local{-99, -99};
        // A hit means the ray meets the endless plane. Points outside the rectangle still hit and
        // get local coordinates; containment is asked separately below.
        EXPECT_EQ(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, c.cam, local), c.hit);
        EXPECT_NEAR(local.x, c.local.x, kTol);
        EXPECT_NEAR(local.y, c.local.y, kTol);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen, c.cam), c.inside);
        Vector3 world;
        EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, c.screen, c.cam, world));
        // Whatever the pixel, the world point has to lie in the rectangle's plane at z = 5.
        EXPECT_NEAR(world.z, 5, kTol);
    }
    // A plane along the view, one behind the camera, a destroyed rectangle, a NaN point: misses,
    // leaving the output as it was.
    Vector2 untouched{7, 7};
    // Turned 90 degrees about y the plane contains the viewing direction, so the ray runs along it
    // and has no single meeting point.
    rect->SetRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {500, 250}, cam, untouched));
    // The rotation is undone first, so that the next miss comes from the position: z = -20 lies
    // behind the camera at z = -10.
    rect->SetRotation(Quaternion::identity());
    rect->SetPosition({0, 0, -20});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {500, 250}, cam, untouched));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {std::nanf(""), 1}, cam, untouched));
    // The local pointer still holds the transform, so the call receives a destroyed object here
    // and a null one only in the line after the next.
    Object::DestroyImmediate(rect->gameObject());
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {500, 250}, cam, untouched));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {500, 250}, cam, untouched));
    EXPECT_EQ(untouched, (Vector2{7, 7}));
}

TEST(CameraCanvas, FillsItsCamerasViewSoCanvasPointsRoundTripThroughTheScreen) {
    FrameDriver frames;
    Screen::SetResolution(1200, 600);
    struct Case {
        bool ortho;
        Rect viewport;
        bool scaler;
    };
    // Both projections are tried with the full screen, then each with half of it and a scaler, so
    // that errors in offset and in scale show up apart.
    const Case cases[] = {
        {true, {0, 0, 1, 1}, false},
        {false, {0, 0, 1, 1}, false},
        {true, {0.25f, 0, 0.5f, 1}, true},
        {false, {0, 0.5f, 1, 0.5f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ortho ? "orthographic " : "perspective ") << c.viewport.x << ","
                                        << c.viewport.y << (c.scaler ? " scaled" : ""));
        // A camera that is moved and turned on two axes makes the canvas take its full pose; with
        // an unrotated camera a missing rotation would pass.
        auto cam = MakeCamera("MainCamera", c.ortho, {3, 2, -50}, Quaternion::Euler(10, 20, 0));
        cam->SetRect(c.viewport);
        auto canvasGo = GameObject::Create("Canvas", true);
        if (c.scaler) {
            auto scaler = canvasGo->AddComponent<CanvasScaler>();
            scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
            scaler->referenceResolution = {300, 300};
            // The factor becomes viewport height / 300. The third case has 600 x 600 pixels, hence
            // factor 2 and a 300 x 300 canvas; the fourth has 1200 x 300, hence factor 1 and a
            // 1200 x 300 canvas.
            scaler->matchWidthOrHeight = 1;  // by height
        }
        auto canvas = canvasGo->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = cam;
        canvas->planeDistance = 30;
        // Size, scale and pose of the canvas are worked out in this update, so it has to come
        // after the settings above and before anything is read.
        Canvas::ForceUpdateCanvases();
        const Rect pixels = cam->pixelRect();
        const float factor = canvas->scaleFactor();
        // The camera's pixel height counts, not the screen's: in the fourth case the screen would
        // give 600 / 300 = 2. Without a scaler one canvas unit is one pixel.
        EXPECT_FLOAT_EQ(factor, c.scaler ? pixels.height / 300 : 1.0f);
        auto root = std::dynamic_pointer_cast<RectTransform>(canvasGo->transform());
        EXPECT_NEAR(root->sizeDelta.x, pixels.width / factor, kTol);
        EXPECT_NEAR(root->sizeDelta.y, pixels.height / factor, kTol);
        // The canvas centre is the viewport centre at the plane distance; a child's points come
        // back from the screen where they were.
        const Vector3 centre = cam->WorldToScreenPoint(root->position());
        // Screen z is the depth, so 30 confirms planeDistance. The tolerance is in pixels and
        // looser, as the values run into the hundreds.
        ExpectNear(centre, {pixels.x + pixels.width / 2, pixels.y + pixels.height / 2, 30}, 0.05f);
        // Placed off centre with different x and y, so a swapped axis or a wrong sign cannot
        // cancel out.
        auto child = MakeRect(root, {40, 20}, {25, -15, 0});
        for (const Vector2 corner : {Vector2{-20, -10}, Vector2{20, 10}, Vector2{0, 0}}) {
            const Vector3 world = child->TransformPoint({corner.x, corner.y, 0});
            const Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, world);
            // One canvas unit covers `factor` pixels.
            EXPECT_NEAR(screen.x, pixels.x + pixels.width / 2 + (25 + corner.x) * factor, 0.05f);
            // In the third case the corner (20, 10) gives x = 300 + 300 + (25 + 20) * 2 = 690 and
            // y = 0 + 300 + (-15 + 10) * 2 = 290.
            EXPECT_NEAR(screen.y, pixels.y + pixels.height / 2 + (-15 + corner.y) * factor, 0.05f);
            Vector2 local;
            // A miss leaves the output untouched, so the test stops here instead of comparing a
            // value that was never computed.
            ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(child, screen, cam, local));
            EXPECT_NEAR(local.x, corner.x, 0.01f);
            EXPECT_NEAR(local.y, corner.y, 0.01f);
        }
        Object::DestroyImmediate(canvasGo);
        Object::DestroyImmediate(cam->gameObject());
    }
}

TEST(CameraCanvas, RaycastsSeeGraphicsThroughTheirCanvasCameraWithinItsViewport) {
    FrameDriver frames;
    Screen::SetResolution(1000, 500);
    auto cam = MakeCamera("MainCamera", true, {0, 0, -10});
    // The camera draws into the right half, 500 x 500 pixels, which is also the canvas size since
    // no scaler is present.
    cam->SetRect({0.5f, 0, 0.5f, 1});
    auto canvasGo = GameObject::Create("Canvas", true);
    auto canvas = canvasGo->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    // A full-height panel: under the camera it covers the right half of the screen.
    auto panel = MakeRect(canvasGo->transform(), {500, 500});
    // The Image is what the raycast can hit; a bare rectangle has no graphic.
    panel->gameObject()->AddComponent<ui::Image>();
    EXPECT_EQ(ui::UIInput::RaycastAt({750, 250}), panel->gameObject());
    // Close to the lower right corner of the screen, so the panel is shown to reach the viewport's
    // edges and not just its centre.
    EXPECT_EQ(ui::UIInput::RaycastAt({999, 1}), panel->gameObject());
    EXPECT_EQ(ui::UIInput::RaycastAt({250, 250}), nullptr);  // outside the camera's viewport
    // The camera moves: the canvas follows it to the next raycast.
    cam->transform()->SetPosition({100, 0, -10});
    // No canvas update is forced after the move, so the raycast itself must work with the camera's
    // new position.
    EXPECT_EQ(ui::UIInput::RaycastAt({750, 250}), panel->gameObject());
    // Without a live camera the canvas draws over the screen, where the panel sits at the origin.
    cam->SetEnabled(false);
    // worldCamera is still set, but a disabled camera does not count; null means that screen
    // points are taken as canvas points directly.
    EXPECT_EQ(RectTransformUtility::EventCameraOf(*panel), nullptr);
}
