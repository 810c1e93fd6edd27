// The render phase: cameras by depth, each calling the after-render callbacks of started,
// enabled behaviours; render textures as camera targets and raw-image pictures; the 4x4 matrix
// (orthographic projection, product, TRS and a transform's local-to-world matrix).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/assets/RenderTexture.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Graphic.h"

using namespace engine;
using namespace testsupport;

namespace {

// Shared by the tests in this file, so a test that compares it has to clear it first.
std::vector<std::string> g_calls;

// Notes each after-render callback with the camera rendering.
class Drawer : public Behaviour {
public:
    std::string label;
    bool throwOnce = false;

protected:
    void OnRenderObject() override {
        // The current camera is set only while one renders; a callback run outside a render would
        // be noted as "label@none".
        auto cam = Camera::current();
        g_calls.push_back(label + "@" + (cam ? cam->gameObject()->GetName() : std::string("none")));
        // The call is noted before the throw, so a failing callback still shows up in g_calls. The
        // flag drops first, so only one call throws.
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("draw failed");
        }
    }
};

// Renders the current camera again from inside its own render.
class Reentrant : public Behaviour {
public:
    int calls = 0;

protected:
    // If the nested Render started a full pass, it would call this method again without end. The
    // counter shows whether that happened.
    void OnRenderObject() override {
        ++calls;
        if (auto cam = Camera::current()) cam->Render();
    }
};

std::shared_ptr<Camera> MakeCamera(const std::string& name, float depth) {
    auto cam = GameObject::Create(name)->AddComponent<Camera>();
    cam->depth = depth;
    return cam;
}

// The object and its label share one name, so an entry such as "a@early" reads as drawer, then
// camera.
std::shared_ptr<Drawer> MakeDrawer(const std::string& label) {
    auto d = GameObject::Create(label)->AddComponent<Drawer>();
    d->label = label;
    return d;
}

void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace

// Covers both orders at once: the outer one over cameras by depth and the inner one over
// behaviours by creation. A disabled drawer, a drawer on an inactive object and a disabled camera
// must leave no trace.
TEST(RenderPhase, CamerasRenderByDepthAndEachCallsEveryStartedBehaviour) {
    g_calls.clear();
    FrameDriver frames;
    auto late = MakeCamera("late", 5);
    auto early = MakeCamera("early", -1);
    auto tie = MakeCamera("tie", 5);  // same depth as "late": enable order keeps it after
    auto a = MakeDrawer("a");
    auto b = MakeDrawer("b");
    auto off = MakeDrawer("off");
    off->SetEnabled(false);
    auto hidden = MakeDrawer("hidden");
    hidden->gameObject()->SetActive(false);
    auto disabledCam = MakeCamera("disabled", 0);
    disabledCam->SetEnabled(false);

    // One step both starts the new behaviours and renders, so the drawers already take part in
    // their first frame. Depths -1, 5, 5 give early, late, tie.
    frames.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a@early", "b@early", "a@late", "b@late", "a@tie", "b@tie"}));
    EXPECT_EQ(early->renderCount(), 1);
    EXPECT_EQ(disabledCam->renderCount(), 0);
    EXPECT_EQ(Camera::current(), nullptr);

    // A depth changed between frames reorders the cameras; NaN sorts as 0.
    g_calls.clear();
    // The depths become tie 0 (from NaN), late 5 and early 10, so the camera that was first now
    // comes last. With b disabled, only a is left to draw for each of them.
    early->depth = 10;
    tie->depth = std::numeric_limits<float>::quiet_NaN();
    b->SetEnabled(false);
    frames.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a@tie", "a@late", "a@early"}));
}

// The first drawer throws, and the second must still be called for the same camera. The exception
// must not leave Step either, or the test would end there.
TEST(RenderPhase, AThrowingCallbackIsLoggedAndTheOthersStillDraw) {
    g_calls.clear();
    FrameDriver frames;
    MakeCamera("cam", 0);
    auto a = MakeDrawer("a");
    a->throwOnce = true;
    MakeDrawer("b");
    frames.Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a@cam", "b@cam"}));
}

// Separates two reasons for silence: no camera to render, and a behaviour whose Start has not run
// yet.
TEST(RenderPhase, ABehaviourNotYetStartedIsNotCalledAndNoCameraMeansNoCallbacks) {
    g_calls.clear();
    FrameDriver frames;
    MakeDrawer("a");
    frames.Step();
    EXPECT_TRUE(g_calls.empty());  // no camera
    auto cam = MakeCamera("cam", 0);
    // Render is called directly, without a frame, so it cannot start anything that is waiting.
    // That lets the test tell started behaviours from fresh ones.
    cam->Render();  // "a" started in the frame before
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a@cam"}));
    // Created after the last step, so its Start is still pending and the next Render has to pass
    // it over.
    auto fresh = MakeDrawer("fresh");
    g_calls.clear();
    cam->Render();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a@cam"}));
}

// The nested Render must neither repeat the callbacks nor add to the render count, so both stay at
// 1 after one frame.
TEST(RenderPhase, RenderingFromInsideARenderDoesNotStartOver) {
    FrameDriver frames;
    auto cam = MakeCamera("cam", 0);
    auto r = GameObject::Create("r")->AddComponent<Reentrant>();
    frames.Step();
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(cam->renderCount(), 1);
}

// Follows a target texture through its life: not created, created by the first render, released,
// then destroyed while the test still holds a pointer to it.
TEST(RenderTextureTarget, ACameraDrawsIntoItsTargetWithTheTexturesSizeAndAspect) {
    FrameDriver frames;
    Screen::SetResolution(1334, 750);
    auto cam = MakeCamera("cam", 0);
    cam->orthographic = true;
    cam->orthographicSize = 3.75f;
    EXPECT_NEAR(cam->aspect(), 1334.0f / 750.0f, 1e-4f);
    auto rt = std::make_shared<RenderTexture>(256, 128, 0);
    EXPECT_FALSE(rt->IsCreated());
    // From here the camera takes its size from the texture instead of the screen: 256 / 128 gives
    // an aspect of 2. A point straight ahead lands in the middle, at (128, 64), and keeps its
    // distance 10 as z.
    cam->SetTargetTexture(rt);
    EXPECT_EQ(cam->pixelWidth(), 256);
    EXPECT_EQ(cam->pixelHeight(), 128);
    EXPECT_NEAR(cam->aspect(), 2.0f, 1e-6f);
    // Screen points are the texture's pixels.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {128, 64, 10});

    // Rendering creates the texture on demand; nothing has called Create on it before.
    frames.Step();
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_EQ(rt->renderCount(), 1);
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_TRUE(rt->pixels().empty());

    // A destroyed target is no target: the camera measures the screen again.
    Object::DestroyImmediate(rt);
    // The shared pointer is still valid, but the engine object behind it counts as destroyed. The
    // camera falls back to the screen width, Create refuses, and the next frame leaves the render
    // count at 1.
    EXPECT_EQ(cam->pixelWidth(), 1334);
    EXPECT_FALSE(rt->Create());
    frames.Step();
    EXPECT_EQ(rt->renderCount(), 1);
}

TEST(RenderTextureTarget, SizesDepthBitsAndPixelsAreHeldToWhatTheEngineAllows) {
    struct Case {
        int w, h, depth;
        int wantW, wantH, wantDepth;
    };
    // Each row holds the requested width, height and depth, then the expected ones. Sizes are held
    // between 1 and kMaxSize, so (0, -3) becomes (1, 1). Depth goes up to the next of 16, 24 and
    // 32: 8 gives 16 and 20 gives 24. A request of 99 stops at 32, and a negative one gives 0.
    const Case cases[] = {
        {750, 750, 0, 750, 750, 0},    {0, -3, 16, 1, 1, 16},          {10, 10, 8, 10, 10, 16},
        {10, 10, 20, 10, 10, 24},      {10, 10, 99, 10, 10, 32},       {10, 10, -1, 10, 10, 0},
        {100000, 9000, 24, RenderTexture::kMaxSize, RenderTexture::kMaxSize, 24},
    };
    for (const auto& c : cases) {
        RenderTexture rt(c.w, c.h, c.depth);
        EXPECT_EQ(rt.width(), c.wantW) << c.w;
        EXPECT_EQ(rt.height(), c.wantH) << c.h;
        EXPECT_EQ(rt.depth(), c.wantDepth) << c.depth;
        EXPECT_EQ(rt.format(), RenderTextureFormat::ARGB32);
    }
    RenderTexture rt(4, 2, 0);
    // Reading before creation gives transparent black and does not need a pixel store.
    EXPECT_EQ(rt.GetPixel(1, 1), Color(0, 0, 0, 0));
    rt.SetPixel(1, 1, Color(1, 0.5f, 0, 1));  // creates it
    EXPECT_TRUE(rt.IsCreated());
    EXPECT_EQ(rt.pixels().size(), 4u * 2u * 4u);
    // Channels are stored as bytes: 0.5 * 255 = 127.5 is rounded to 128, so the value read back is
    // 128/255 and not exactly 0.5.
    EXPECT_NEAR(rt.GetPixel(1, 1).g, 128 / 255.0f, 1e-6f);
    rt.SetPixel(4, 0, Color::white());  // outside: ignored
    rt.SetPixel(-1, 0, Color::white());
    // A read outside answers with transparent black. Column 4 is the first one past a width of 4.
    EXPECT_EQ(rt.GetPixel(4, 0), Color(0, 0, 0, 0));
}

// The raw image takes both texture kinds through the same setter, and its native size has to come
// from whichever one is set at the time.
TEST(RenderTextureTarget, ARawImageShowsEitherKindOfTexture) {
    FrameDriver frames;
    auto raw = GameObject::Create("raw", true)->AddComponent<ui::RawImage>();
    auto picture = std::make_shared<Texture2D>(32, 16);
    raw->SetTexture(picture);
    raw->SetNativeSize();
    // The static cast relies on the true passed to Create, which gives the object a RectTransform
    // instead of a plain transform.
    auto rt = std::static_pointer_cast<RectTransform>(raw->transform());
    EXPECT_EQ(rt->sizeDelta, Vector2(32, 16));
    auto target = std::make_shared<RenderTexture>(750, 750, 0);
    raw->SetTexture(target);
    EXPECT_EQ(raw->texture(), target);
    // Setting a texture does not have to resize the rect, so the size is asked for again after the
    // switch.
    raw->SetNativeSize();
    EXPECT_EQ(rt->sizeDelta, Vector2(750, 750));
}

TEST(Matrix4x4, OrthographicProjectionMapsTheBoxOntoMinusOneToOne) {
    // The layered-character canvas: x 0..s to -1..1, y 0..s (growing down) to 1..-1.
    const float s = 2048;
    // Passing s as bottom and 0 as top flips y. The mapping is x' = 2x/s - 1 and y' = 1 - 2y/s, so
    // (0, 0) goes to (-1, 1) and (2048, 2048) to (1, -1).
    const Matrix4x4 p = Matrix4x4::Ortho(0, s, s, 0, -50, 50);
    ExpectNear(p.MultiplyPoint({0, 0, 0}), {-1, 1, 0});
    ExpectNear(p.MultiplyPoint({s, s, 0}), {1, -1, 0});
    ExpectNear(p.MultiplyPoint({s / 2, s / 2, 0}), {0, 0, 0});
    // Looking down -z: z = -near maps to -1 and z = -far to 1.
    ExpectNear(p.MultiplyPoint({0, 0, 50}), {-1, 1, -1});
    ExpectNear(p.MultiplyPoint({0, 0, -50}), {-1, 1, 1});
    // An empty range collapses that axis instead of dividing by zero.
    const Matrix4x4 flat = Matrix4x4::Ortho(0, 0, -1, 1, 0, 1);
    // Left equals right here, so a plain 2 / (right - left) would put an infinity into the matrix.
    // With the axis collapsed, an x of 5 comes out as 0.
    for (float v : flat.c) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(flat.MultiplyPoint({5, 1, 0}).x, 0);
}

TEST(Matrix4x4, ProductsApplyTheRightFactorFirstAndTrsMatchesTheTransform) {
    const Matrix4x4 scale = Matrix4x4::TRS({}, Quaternion::identity(), {2, 2, 2});
    const Matrix4x4 move = Matrix4x4::TRS({1, 0, 0}, Quaternion::identity(), {1, 1, 1});
    // The right factor acts first: (1, 1, 1) is scaled to (2, 2, 2), then moved to (3, 2, 2).
    // Swapped, it is moved to (2, 1, 1) and then scaled to (4, 2, 2).
    ExpectNear((move * scale).MultiplyPoint({1, 1, 1}), {3, 2, 2});
    ExpectNear((scale * move).MultiplyPoint({1, 1, 1}), {4, 2, 2});
    EXPECT_EQ(Matrix4x4::identity() * move, move);
    // A vector is a direction, so the translation is left out and it comes back unchanged.
    ExpectNear(move.MultiplyVector({1, 1, 1}), {1, 1, 1});
    // The translation sits in the last column, which is why row 0 ends in the x offset of 1.
    // Swapping rows and columns would fail one of these two checks.
    EXPECT_EQ(move.GetColumn(3), (Vector4{1, 0, 0, 1}));
    EXPECT_EQ(move.GetRow(0), (Vector4{1, 0, 0, 1}));

    FrameDriver frames;
    auto parent = GameObject::Create("parent")->transform();
    parent->SetLocalPosition({10, -2, 3});
    parent->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    parent->SetLocalScale({3, 3, 3});
    auto child = GameObject::Create("child")->transform();
    // With false the child keeps its local values instead of its world placement; they are all set
    // explicitly right after.
    child->SetParent(parent, false);
    child->SetLocalPosition({1, 2, 0});
    child->SetLocalRotation(Quaternion::Euler(30, 0, 0));
    child->SetLocalScale({0.5f, 0.5f, 0.5f});
    // The matrix has to combine the child's scale, rotation and position with the parent's.
    // TransformPoint serves as the reference, with a looser tolerance because the products are
    // larger.
    const Matrix4x4 m = child->localToWorldMatrix();
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.5f, -2, 4}})
        ExpectNear(m.MultiplyPoint(p), child->TransformPoint(p), 1e-3f);
    EXPECT_EQ(GameObject::Create("root")->transform()->localToWorldMatrix(), Matrix4x4::identity());
}

// Checks two routes to the same place against each other, once for an orthographic and once for a
// perspective camera. In the perspective case this needs MultiplyPoint to divide by w.
TEST(Matrix4x4, ACamerasProjectionAgreesWithItsViewportMapping) {
    FrameDriver frames;
    Screen::SetResolution(800, 400);
    for (bool ortho : {true, false}) {
        auto cam = MakeCamera("cam", 0);
        cam->orthographic = ortho;
        const Vector3 world{1.5f, -0.75f, 4};  // camera at the origin looking +z
        const Vector3 vp = cam->WorldToViewportPoint(world);
        // Camera space for the projection looks down -z.
        const Vector3 clip = cam->projectionMatrix().MultiplyPoint({world.x, world.y, -world.z});
        // Clip coordinates run from -1 to 1 and viewport ones from 0 to 1, so (clip + 1) / 2
        // converts: -1 gives 0, 0 gives 0.5 and 1 gives 1.
        EXPECT_NEAR((clip.x + 1) / 2, vp.x, 1e-4f) << ortho;
        EXPECT_NEAR((clip.y + 1) / 2, vp.y, 1e-4f) << ortho;
        // Removes the camera before the next pass makes its own, so the two never exist together.
        Object::DestroyImmediate(cam->gameObject());
    }
}
