// The tutorial spotlight and what it stands on: rectangle world corners, smoothing, float
// tolerance and the immediate-mode GUI pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "FrameDriver.h"
#include "engine/GUI.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "presentation/Guide.h"
#include "tween/Tween.h"

namespace {

using engine::GameObject;
using engine::Mathf;
using engine::Vector3;

// The cast is unchecked, so this may only be called for objects created with a RectTransform,
// which here means those made with true as the second argument.
std::shared_ptr<engine::RectTransform> Rect(const std::shared_ptr<GameObject>& go) {
    return std::static_pointer_cast<engine::RectTransform>(go->transform());
}

TEST(RectTransformCorners, ComeBottomLeftTopLeftTopRightBottomRightInWorldSpace) {
    testsupport::FrameDriver driver;
    auto go = GameObject::Create("R", true);
    auto rt = Rect(go);
    // The rectangle is centred on its position: x runs from 10 - 50 = -40 to 10 + 50 = 60, and y
    // from 20 - 25 = -5 to 20 + 25 = 45.
    rt->sizeDelta = {100, 50};
    rt->SetLocalPosition({10, 20, 0});
    Vector3 c[4];
    rt->GetWorldCorners(c);
    EXPECT_EQ(c[0], (Vector3{-40, -5, 0}));
    EXPECT_EQ(c[1], (Vector3{-40, 45, 0}));
    EXPECT_EQ(c[2], (Vector3{60, 45, 0}));
    EXPECT_EQ(c[3], (Vector3{60, -5, 0}));
}

TEST(Mathf, SmoothDampSettlesOnTheTargetWithoutPassingItAndApproximatelyScalesItsTolerance) {
    // Two targets lie below the start at 800 and one above it, so the approach is tried from both
    // sides. Six hundred frames are 10 s, long against a smoothing time of 0.3 s.
    for (float target : {0.0f, 70.0f, 900.0f}) {
        float v = 0, x = 800;
        bool passed = false;
        for (int i = 0; i < 600; ++i) {
            // The velocity is passed by reference and carried from call to call; resetting it each
            // frame would break the smooth motion.
            x = Mathf::SmoothDamp(x, target, v, 0.3f, Mathf::Infinity, 1.0f / 60);
            passed |= (800 > target) ? x < target : x > target;
        }
        EXPECT_FALSE(passed) << target;
        EXPECT_NEAR(x, target, 1e-3) << target;
    }
    // Fast toward the target, the step would land past it: the guard stops on it, at rest.
    float v = -1000;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(10, 0, v, 0.3f, Mathf::Infinity, 0.1f), 0);
    EXPECT_FLOAT_EQ(v, 0);
    // The speed limit bounds the change to maxSpeed x smoothTime.
    v = 0;
    // Here the limit is 5 x 1 = 5, so a single call cannot go below 95.
    EXPECT_GE(Mathf::SmoothDamp(100, 0, v, 1.0f, 5.0f, 0.016f), 95.0f);

    // The tolerance grows with the values: near 1000 a gap of 0.0005 counts as equal and 0.01 does
    // not, while next to zero even 0.00001 is a difference.
    struct Case {
        float a, b;
        bool same;
    } cases[] = {{1, 1, true}, {1, 1 + 1e-7f, true}, {0, 1e-5f, false}, {1000, 1000.0005f, true},
                 {1000, 1000.01f, false}, {0, 0, true}, {-5, 5, false}};
    for (const auto& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A behaviour laying out two buttons in each GUI pass, counting presses.
class TwoButtons : public engine::Behaviour {
public:
    int a = 0, b = 0;
    int64_t token = 0;

protected:
    void Awake() override {
        auto self = std::static_pointer_cast<TwoButtons>(shared_from_this());
        // The owner is passed along with the callback, which lets the GUI leave the buttons out
        // while the owner is disabled. The token is kept because it is needed to remove the
        // handler later.
        token = engine::GUI::AddHandler(self, [this] {
            if (engine::GUI::Button("A")) ++a;
            if (engine::GUI::Button("B")) ++b;
        });
    }
};

TEST(GUI, ButtonsAreLaidOutEachPassAndAnswerAQueuedPressOnce) {
    testsupport::FrameDriver driver;
    auto tb = GameObject::Create("Buttons")->AddComponent<TwoButtons>();
    EXPECT_FALSE(engine::GUI::Button("A"));  // outside a pass
    driver.Step();
    ASSERT_EQ(engine::GUI::LastPass().size(), 2u);
    EXPECT_EQ(engine::GUI::LastPass()[0].label, "A");
    // The second button sits directly under the first, one button height down.
    EXPECT_EQ(engine::GUI::LastPass()[1].rect, (engine::Rect{0, engine::GUI::kButtonHeight, engine::GUI::kButtonWidth,
                                                             engine::GUI::kButtonHeight}));
    engine::GUI::QueuePress("B");
    engine::GUI::QueuePress("Nobody");
    // The first step uses up the press on B and the second shows that it is not answered again.
    // The press on a label that no button has changes nothing.
    driver.Step();
    driver.Step();
    EXPECT_EQ(tb->a, 0);
    EXPECT_EQ(tb->b, 1);
    // A disabled owner lays out nothing and a press meanwhile is dropped.
    tb->SetEnabled(false);
    // The press is discarded with this frame's pass and not saved, so enabling the owner again
    // must not raise the count for A.
    engine::GUI::QueuePress("A");
    driver.Step();
    EXPECT_TRUE(engine::GUI::LastPass().empty());
    tb->SetEnabled(true);
    driver.Step();
    EXPECT_EQ(tb->a, 0);
    engine::GUI::RemoveHandler(tb->token);
    driver.Step();
    EXPECT_TRUE(engine::GUI::LastPass().empty());
}

// A 1334 x 750 overlay canvas named "Canvas" whose local origin is the screen centre, and a
// full-screen spotlight image with its own material whose Guide points at `target`.
struct Spotlight {
    testsupport::FrameDriver driver;
    std::shared_ptr<GameObject> canvas = GameObject::Create("Canvas", true);
    std::shared_ptr<engine::ui::Image> target;
    std::shared_ptr<engine::Material> mat = std::make_shared<engine::Material>("UI/Spotlight");
    std::shared_ptr<Guide> guide;

    // Builds the canvas, then the target, then the spotlight. Leaving out the Canvas component
    // still keeps the object and its name, so the two flags each take away just one thing the
    // Guide needs.
    Spotlight(engine::Vector2 targetPos, engine::Vector2 targetSize, bool withCanvas = true, bool withTarget = true) {
        Rect(canvas)->sizeDelta = {1334, 750};
        Rect(canvas)->SetLocalPosition({667, 375, 0});
        if (withCanvas) canvas->AddComponent<engine::Canvas>();
        auto t = GameObject::Create("Target", true);
        t->transform()->SetParent(canvas->transform(), false);
        Rect(t)->sizeDelta = targetSize;
        Rect(t)->SetAnchoredPosition(targetPos);
        target = t->AddComponent<engine::ui::Image>();
        auto spot = GameObject::Create("Spot", true);
        // Kept inactive while it is assembled, so the Guide starts only when its parent, material
        // and target are all in place.
        spot->SetActive(false);
        spot->transform()->SetParent(canvas->transform(), false);
        spot->AddComponent<engine::ui::Image>()->SetMaterial(mat);
        guide = spot->AddComponent<Guide>();
        if (withTarget) guide->target = target;
        spot->SetActive(true);
    }
    // Reads the value back from the material, so tests see what the shader would get and can
    // compare it with the Guide's own field.
    float silder() const { return mat->GetFloat("_Silder"); }
};

TEST(Guide, OpensOverTheWholeCanvasThenClosesOntoTheTargetAndStopsWriting) {
    Spotlight s({0, 0}, {100, 100});
    // The distance from the centre to a corner of the canvas, about 765.2; a hole of that radius
    // uncovers the whole screen.
    const float canvasHalfDiagonal = std::hypot(667.0f, 375.0f);
    EXPECT_EQ(s.mat->GetVector("_Center"), (engine::Vector4{0, 0, 0, 0}));
    // Despite its name the field holds a radius: the distance from the target's centre to its
    // corner, 50 x √2 = 70.7 for a 100 x 100 target.
    EXPECT_NEAR(s.guide->diameter, 50 * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(s.guide->current, canvasHalfDiagonal, 1e-2);
    EXPECT_FLOAT_EQ(s.silder(), s.guide->current);
    s.driver.Step();
    EXPECT_LT(s.silder(), canvasHalfDiagonal);
    s.driver.Steps(600);
    EXPECT_NEAR(s.guide->current, s.guide->diameter, 1e-2);
    // Settled: the property is no longer written.
    s.mat->SetFloat("_Silder", -1);
    s.driver.Steps(3);
    EXPECT_FLOAT_EQ(s.silder(), -1);

    // "Test" measures again: the hole reopens to the canvas and closes again; the velocity
    // carries over.
    engine::GUI::QueuePress("Test");
    s.driver.Step();
    ASSERT_FALSE(engine::GUI::LastPass().empty());
    EXPECT_EQ(engine::GUI::LastPass()[0].label, "Test");
    // The hole is still at its full size after this step, so the press is handled after the
    // frame's closing movement and the shrinking begins on the next frame.
    EXPECT_NEAR(s.guide->current, canvasHalfDiagonal, 1e-2);
    s.driver.Steps(600);
    EXPECT_NEAR(s.silder(), s.guide->diameter, 1e-2);
}

// The opening radius reaches from the target's centre to the farthest canvas corner. With the
// target centred on one corner that is the opposite one, so the start is the full diagonal, about
// 1530.4, twice the centred case.
TEST(Guide, ATargetAtACornerStartsFromTheDiagonalAndAZeroSizeClosesToZero) {
    Spotlight s({-667, -375}, {0, 0});
    EXPECT_EQ(s.mat->GetVector("_Center"), (engine::Vector4{-667, -375, 0, 0}));
    EXPECT_NEAR(s.guide->current, std::hypot(1334.0f, 750.0f), 1e-2);
    EXPECT_FLOAT_EQ(s.guide->diameter, 0);
    s.driver.Steps(600);
    EXPECT_NEAR(s.guide->current, 0, 1e-2);
}

TEST(Guide, WithoutTheCanvasOrATargetItWritesNothing) {
    for (bool withCanvas : {false, true}) {
        // One requirement is missing in each round: first the Canvas component with a target
        // present, then the target with a Canvas present.
        Spotlight s({0, 0}, {100, 100}, withCanvas, /*withTarget=*/withCanvas ? false : true);
        s.driver.Steps(5);
        EXPECT_FALSE(s.mat->HasProperty("_Center"));
        EXPECT_FALSE(s.mat->HasProperty("_Silder"));
        // The Guide has not even picked up the image's material, so it gave up before reaching any
        // write.
        EXPECT_EQ(s.guide->material, nullptr);
    }
}

}  // namespace

namespace {

TEST(TweenEase, InQuartIsTheFourthPowerClampedToTheRun) {
    // Times outside the run are held at its ends: -1 gives 0 and 2 gives 1. Inside it, 0.5 gives
    // 0.0625 and 0.9 gives 0.6561, a slow start with a steep finish.
    for (float t : {-1.0f, 0.0f, 0.5f, 0.9f, 1.0f, 2.0f}) {
        const float c = std::clamp(t, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(tween::Evaluate(tween::Ease::InQuart, t), c * c * c * c) << t;
    }
}

}  // namespace
