// The touch widgets over synthesized touches and a fixed frame step: the camera's pan, dolly,
// callbacks and fly-to; the pinch zoom; the swipe layer and what it hands on; the 3D carousel's
// drag, switch, veto, click and return.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "delaycall/DelayedCall.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"
#include "tween/Tween.h"
#include "widgets/CameraTouch.h"
#include "widgets/GestureSlider.h"
#include "widgets/Slide3DComponent.h"
#include "widgets/UiPinchZoom.h"
#include "widgets/WidgetTypes.h"

using namespace Orv;
using engine::GameObject;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using engine::ui::PointerEventPtr;
using engine::ui::UIInput;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Callbacks and probes of the fixtures below append here, so one comparison checks both what was
// called and in which order. It outlives a single test, hence the clear in SetUp.
std::vector<std::string> g_log;

// A raycast-target picture at a screen point (no canvas: screen pixels are world units).
std::shared_ptr<GameObject> Panel(const std::string& name, const Vector2& centre, const Vector2& size = {100, 100},
                                  const std::shared_ptr<GameObject>& parent = nullptr) {
    // The second argument asks for a RectTransform, which the static cast on the next line depends
    // on.
    auto go = GameObject::Create(name, true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    // Parenting without keeping the world pose comes before the size and position are set, so
    // those two are read in the parent's space.
    if (parent) rt->SetParent(parent->transform(), false);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(centre);
    go->AddComponent<engine::ui::Image>();
    return go;
}

// Common base of the widget fixtures. A test queues touches through Input and then calls Step,
// which runs one frame of fixed length in which the widgets see them. Several queued touches can
// share a frame, as the pinch tests need. Derived fixtures call this SetUp first, because it
// registers the types and creates the event system.
class TouchWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        RegisterWidgetTypes();
        GameObject::Create("Events")->AddComponent<engine::EventSystem>();
    }
    void Step() { frames.Step(kDt); }
    testsupport::FrameDriver frames;
};

// ---- CameraTouch ----------------------------------------------------------------------------

class CameraTouchTest : public TouchWidgets {
protected:
    // The callbacks log the name of the object they receive, so a wrong or null argument shows up
    // as well as a missing call.
    void SetUp() override {
        TouchWidgets::SetUp();
        cameraObject = GameObject::Create("HeroCam");
        cameraObject->AddComponent<engine::Camera>();
        touch = cameraObject->AddComponent<CameraTouch>();
        auto note = [](const char* what) {
            return CameraTouch::TouchDelegate::FromFunction([what](std::shared_ptr<GameObject> go) {
                g_log.push_back(std::string(what) + ":" + (go ? go->GetName() : "null"));
            });
        };
        touch->touchDown = note("down");
        touch->touchUp = note("up");
        touch->touchCancel = note("cancel");
        // Height 50 lies inside the default box of 35 to 65, and x and z of 0 are inside too, so
        // clamping does not disturb the tests that start here.
        cameraObject->transform()->SetPosition({0, 50, 0});
    }
    Vector3 At() const { return cameraObject->transform()->position(); }
    std::shared_ptr<GameObject> cameraObject;
    std::shared_ptr<CameraTouch> touch;
};

// Pans with the default moveRatio of 3. Ten pixels count as one step, so the camera moves 3 units
// for 10 pixels, before the box and the time scale are applied.
TEST_F(CameraTouchTest, OneFingerPansAlongTheCameraAndTheWorldInsideTheBox) {
    Input::TouchDown(1, {500, 500});
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:HeroCam"}));
    Input::TouchMove(1, {510, 500});  // right: against the camera's right axis, 3 x 1
    Step();
    EXPECT_NEAR(At().x, -3, 1e-4f);
    // Thirty pixels up add 9 to the -3 reached before, which gives 6. The height must not change.
    Input::TouchMove(1, {510, 530});  // up: toward world +x, 3 x 3
    Step();
    EXPECT_NEAR(At().x, 6, 1e-4f);
    EXPECT_NEAR(At().y, 50, 1e-4f);
    // The box: from x = 100 the first pan frame lands on 70; the lower bound wins a crossed box.
    cameraObject->transform()->SetPosition({100, 50, 0});
    // One pixel right is worth -0.3, so the camera would go to 99.7 and is clamped to 70. The
    // clamp is applied by the pan, which is why a frame with a moved touch is needed.
    Input::TouchMove(1, {511, 530});
    Step();
    EXPECT_FLOAT_EQ(At().x, 70);
    // With the minimum at 80 and the maximum still at 70, no x satisfies both, and the result is
    // 80.
    touch->minX = 80;
    Input::TouchMove(1, {512, 530});
    Step();
    EXPECT_FLOAT_EQ(At().x, 80);
    // A turned camera pans along its own right.
    touch->minX = -700;
    cameraObject->transform()->SetPosition({0, 50, 0});
    cameraObject->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // right is -z
    // Ten pixels right move the camera 3 units against its right axis, which after the turn means
    // +3 on z.
    Input::TouchMove(1, {522, 530});
    Step();
    EXPECT_NEAR(At().z, 3, 1e-4f);
    Input::TouchUp(1, {522, 530});
    Step();
    EXPECT_EQ(g_log.back(), "up:HeroCam");
    // The time scale scales the pan.
    engine::Time::setTimeScale(0.5f);
    // Position and rotation are put back so that the result depends on the scale alone: 20 pixels
    // are 2 steps, times 3, times 0.5, which is again 3 units.
    cameraObject->transform()->SetPosition({0, 50, 0});
    cameraObject->transform()->SetRotation({});
    Input::TouchDown(2, {500, 500});
    Step();
    Input::TouchMove(2, {520, 500});
    Step();
    EXPECT_NEAR(At().x, -3, 1e-4f);
}

// Follows a pinch through its start, the dead zone, repeated dolly steps and the change back to
// one finger. The spread is compared with the pinch's start and not with the previous frame, so
// holding it keeps the camera moving as long as the touch reports a move.
TEST_F(CameraTouchTest, AHeldSpreadDolliesEveryFrameAndTheDeadZoneHolds) {
    Input::TouchDown(1, {100, 100});
    Input::TouchDown(2, {150, 100});
    Step();
    Input::TouchMove(2, {200, 100});  // the pinch's start: 100 pixels
    Step();
    EXPECT_FLOAT_EQ(touch->beginDistance(), 100);
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
    // The spread is now 102 against a start of 100. A difference equal to errorDistance still
    // counts as inside the dead zone.
    Input::TouchMove(2, {202, 100});  // within 2 pixels
    Step();
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
    for (int i = 1; i <= 3; ++i) {
        // The position is the same in all three rounds, yet each queued move adds another 3 units:
        // 3, 6, then 9.
        Input::TouchMove(2, {220, 100});  // 1.2 times the start: 30 x 0.1 along forward
        Step();
        EXPECT_NEAR(At().z, 3.0f * static_cast<float>(i), 1e-4f);
    }
    Step();  // nothing moved: the camera holds and so does the start
    EXPECT_NEAR(At().z, 9, 1e-4f);
    EXPECT_FLOAT_EQ(touch->beginDistance(), 100);
    // One finger left: the first frame only clears the start, panning comes on the next.
    Input::TouchUp(2, {220, 100});
    Step();
    // These ten pixels are swallowed by the frame that clears the start distance. Without that
    // pause, the change from two fingers to one could make the camera jump.
    Input::TouchMove(1, {110, 100});
    Step();
    EXPECT_NEAR(At().x, 0, 1e-4f);
    EXPECT_FLOAT_EQ(touch->beginDistance(), 0);
    Input::TouchMove(1, {120, 100});
    Step();
    EXPECT_NEAR(At().x, -3, 1e-4f);
}

// With both fingers on one point the start distance is zero, and a ratio to it would have no
// finite value. The camera must hold until there is a real spread to measure from.
TEST_F(CameraTouchTest, TwoTouchesOnOnePointNeverMoveTheCamera) {
    touch->errorDistance = -1;  // no dead zone to hide the zero start
    Input::TouchDown(1, {100, 100});
    Input::TouchDown(2, {100, 100});
    Step();
    Input::TouchMove(2, {100, 100});
    Step();
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
    Input::TouchMove(2, {150, 100});  // the first real spread becomes the start
    Step();
    EXPECT_FLOAT_EQ(touch->beginDistance(), 50);
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
}

// The panel covers 450 to 550 on both axes, so the press, the move to (540, 520) and the release
// are all over it. No down is reported and no pan happens, but the release still calls the cancel
// callback.
TEST_F(CameraTouchTest, ATouchOverTheUiIsTheUisAndItsReleaseIsACancel) {
    Panel("Button", {500, 500});
    Input::TouchDown(1, {500, 500});
    Step();
    Input::TouchMove(1, {540, 520});
    Step();
    Input::TouchUp(1, {540, 520});
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"cancel:HeroCam"}));
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
    // Beside the UI: a press and a release.
    Input::TouchDown(2, {900, 900});
    Step();
    Input::TouchUp(2, {900, 900});
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"cancel:HeroCam", "down:HeroCam", "up:HeroCam"}));
}

// The flag blocks the press, the pan and the release alike. The second half clears the flag as
// well as the callback, so the press does reach the place where the empty delegate has to be
// skipped.
TEST_F(CameraTouchTest, WhileASliderIsDraggedNothingHappens) {
    touch->isDragingSlider = true;
    Input::TouchDown(1, {500, 500});
    Step();
    Input::TouchMove(1, {600, 500});
    Step();
    Input::TouchUp(1, {600, 500});
    Step();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(At(), (Vector3{0, 50, 0}));
    touch->touchDown = nullptr;  // unset callbacks are skipped
    touch->isDragingSlider = false;
    Input::TouchDown(1, {500, 500});
    Step();
    EXPECT_TRUE(g_log.empty());
}

// Covers a timed flight, one of zero length without a callback, and one cut short by destroying
// the camera. Only the first may add to the list of arrivals.
TEST_F(CameraTouchTest, LockTargetFliesToThePoseAndCallsBackWithTheCamera) {
    std::vector<std::string> done;
    auto cb = CameraTouch::LockCallback::FromFunction(
        [&](std::shared_ptr<GameObject> go) { done.push_back(go ? go->GetName() : "null"); });
    auto tw = touch->LockTarget({10, 60, -20}, {0, 180, 0}, 0.5f, cb);
    ASSERT_TRUE(tw);
    EXPECT_EQ(tw->ease(), tween::Ease::OutQuad);
    // Fifteen frames are half of the 0.5 seconds. OutQuad gives 1 - 0.5 x 0.5 = 0.75 there, so x
    // should be near 7.5, between the bounds checked below.
    frames.Steps(15, kDt);
    const Vector3 half = At();
    EXPECT_GT(half.x, 5);  // eased: past the middle at half time
    EXPECT_LT(half.x, 10);
    EXPECT_TRUE(done.empty());
    frames.Steps(20, kDt);
    EXPECT_NEAR(At().x, 10, 1e-4f);
    EXPECT_NEAR(At().z, -20, 1e-4f);
    const engine::Quaternion q = cameraObject->transform()->rotation();
    // A half turn about y has a quaternion y of 1 or -1, and both stand for the same rotation, so
    // the sign is dropped.
    EXPECT_NEAR(std::fabs(q.y), 1, 1e-4f);
    EXPECT_EQ(done, (std::vector<std::string>{"HeroCam"}));
    EXPECT_FLOAT_EQ(touch->lockProgress(), 1);

    // No time: there at the next frame; no callback: nothing to call.
    touch->LockTarget({1, 40, 1}, {0, 0, 0}, 0, nullptr);
    Step();
    EXPECT_NEAR(At().x, 1, 1e-4f);
    // The tween stops with the camera.
    auto last = touch->LockTarget({-50, 40, 0}, {0, 0, 0}, 1, cb);
    Step();
    engine::Object::Destroy(cameraObject);
    // Eighty frames would be more than enough for the one-second flight. The count of arrivals
    // staying at 1 shows that the destroyed camera's callback did not run.
    frames.Steps(80, kDt);
    EXPECT_FALSE(last->IsPlaying());
    EXPECT_EQ(done.size(), 1u);
}

// A child, an object kept across scene loads and a name in another case are all misses. An empty
// name is a real name and finds the object called so, while a missing name finds nothing, even
// though that blank object exists.
TEST_F(CameraTouchTest, RootObjectsByNameComeFromTheActiveSceneOnly) {
    auto named = GameObject::Create("Town");
    auto child = GameObject::Create("Inner");
    child->transform()->SetParent(named->transform());
    auto kept = GameObject::Create("Kept");
    engine::DontDestroyOnLoad(kept);
    auto blank = GameObject::Create("");
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName("Town"), named);
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName("Inner"), nullptr);
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName("Kept"), nullptr);
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName("town"), nullptr);
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName(""), blank);
    EXPECT_EQ(CameraTouch::GetRootGameObjectByName(std::nullopt), nullptr);
}

// ---- UiPinchZoom ------------------------------------------------------------------------------

class PinchTest : public TouchWidgets {
protected:
    // Builds a 200 by 200 picture centred on (500, 500) under a parent that also has a rectangle,
    // since the zoom does nothing without one. The final frame has to come after the pose is set,
    // because Reset goes back to what was recorded there.
    void SetUp() override {
        TouchWidgets::SetUp();
        parent = GameObject::Create("Board", true);
        element = GameObject::Create("Picture", true);
        rect = std::static_pointer_cast<RectTransform>(element->transform());
        rect->SetParent(parent->transform(), false);
        rect->sizeDelta = {200, 200};
        rect->SetAnchoredPosition({500, 500});
        zoom = element->AddComponent<UiPinchZoom>();
        Step();  // starts: records the pose
    }
    // Spreads two fingers evenly about (500, 500). The first frame records the starting distance
    // and the second applies the ratio of to over from. The fingers stay down, so a caller that
    // wants another pinch must call Lift first.
    void Pinch(float from, float to) {
        Input::TouchDown(1, {500 - from / 2, 500});
        Input::TouchDown(2, {500 + from / 2, 500});
        Step();
        Input::TouchMove(1, {500 - to / 2, 500});
        Input::TouchMove(2, {500 + to / 2, 500});
        Step();
    }
    // Both fingers lift where they are.
    void Lift() {
        // The current positions are reused so that lifting adds no movement of its own. The two
        // frames let the release be seen and then pass with no fingers down, so the next pinch
        // begins afresh.
        Input::TouchUp(1, Input::GetTouch(0).position);
        Input::TouchUp(2, Input::GetTouch(1).position);
        Step();
        Step();
    }
    float Scale() const { return rect->localScale().x; }
    std::shared_ptr<GameObject> parent, element;
    std::shared_ptr<RectTransform> rect;
    std::shared_ptr<UiPinchZoom> zoom;
};

// From a start of 100 pixels, 200 gives scale 2. A spread of 1000 would give 10 and is held at 6,
// and 50 would give 0.5 and is held at 0.6.
TEST_F(PinchTest, ScaleFollowsTheSpreadFromThePinchsStartWithinTheLimits) {
    const struct {
        float to, scale;
    } cases[] = {{200, 2}, {1000, 6}, {50, 0.6f}, {100, 1}};
    for (const auto& c : cases) {
        Pinch(100, c.to);
        EXPECT_NEAR(Scale(), c.scale, 1e-4f) << c.to;
        EXPECT_FLOAT_EQ(rect->localScale().z, 1);
        // Pinched about the midpoint, which is the element's centre here: it stays put.
        EXPECT_NEAR(rect->anchoredPosition().x, 500, 1e-3f);
        Lift();
        // Puts the scale back to 1, since otherwise each case would multiply the result of the one
        // before.
        zoom->Reset();
    }
    // The next pinch starts from the scale it finds.
    Pinch(100, 200);
    Lift();
    // The picture is already at 2 and the spread grows by 1.5, so the scale ends at 3.
    Pinch(100, 150);
    EXPECT_NEAR(Scale(), 3, 1e-4f);
}

// The midpoint (600, 500) lies 100 units right of the picture's centre. At scale 2 that local
// point is 200 units away, so the centre has to move to 400 to keep it under the fingers.
TEST_F(PinchTest, AnOffCentrePinchKeepsThePointUnderTheFingersAndMovesWithThem) {
    // Fingers around (600, 500): the element's local point there stays under them.
    Input::TouchDown(1, {550, 500});
    Input::TouchDown(2, {650, 500});
    Step();
    Input::TouchMove(1, {500, 500});
    Input::TouchMove(2, {700, 500});
    Step();
    EXPECT_NEAR(Scale(), 2, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().x, 400, 1e-3f);  // local 100 now at 400 + 2 x 100
    // Both fingers move up 30: so does the element.
    Input::TouchMove(1, {500, 530});
    Input::TouchMove(2, {700, 530});
    Step();
    EXPECT_NEAR(rect->anchoredPosition().y, 530, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().x, 400, 1e-3f);
}

// A start distance of zero cannot serve as a divisor. The widget waits, takes 100 as the start
// once the fingers part, and scales by 200 / 100 = 2 on the next move.
TEST_F(PinchTest, APinchStartingOnOnePointWaitsForASpread) {
    Input::TouchDown(1, {500, 500});
    Input::TouchDown(2, {500, 500});
    Step();
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(std::isnan(rect->anchoredPosition().x));
    Input::TouchMove(2, {600, 500});  // the first spread is the start
    Step();
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FLOAT_EQ(zoom->touchLength(), 100);
    Input::TouchMove(2, {700, 500});
    Step();
    EXPECT_NEAR(Scale(), 2, 1e-4f);
}

// Without the drag flag a single finger leaves the picture alone. With it, the offset between
// finger and centre is kept, so pressing off centre causes no jump.
TEST_F(PinchTest, OneFingerDragsOnlyWithDragKeepingTheGrabOffset) {
    Input::TouchDown(1, {520, 510});
    Step();
    Input::TouchMove(1, {620, 510});
    Step();
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{500, 500}));
    Input::TouchUp(1, {620, 510});
    Step();
    Step();
    zoom->drag = true;
    Input::TouchDown(1, {520, 510});
    Step();
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{500, 500}));
    // The press at (520, 510) was off the centre by (20, 10). Taking that from (620, 540) gives
    // (600, 530).
    Input::TouchMove(1, {620, 540});
    Step();
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{600, 530}));
    // A second finger pinches; when it lifts, the drag goes on from where the element is.
    Input::TouchDown(2, {700, 540});
    Step();
    Input::TouchUp(2, {700, 540});
    Step();
    // The position is read after the second finger has lifted, because the pinch itself may have
    // moved the picture. The first move afterwards takes a new grab and leaves it there, and the
    // next 20 pixels then move it by 20.
    const Vector2 after = rect->anchoredPosition();
    Input::TouchMove(1, {640, 540});  // the grab is taken again here: no jump
    Step();
    EXPECT_NEAR(rect->anchoredPosition().x, after.x, 1e-3f);
    Input::TouchMove(1, {660, 540});
    Step();
    EXPECT_NEAR(rect->anchoredPosition().x, after.x + 20, 1e-3f);
    zoom->Reset();
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{500, 500}));
    EXPECT_EQ(rect->localScale(), (Vector3{1, 1, 1}));
}

// One object has a rectangle but its parent has none, and the other has no rectangle itself.
// Widening the spread from 100 to 300 must leave the first unscaled, and neither may log anything,
// on Reset either.
TEST_F(TouchWidgets, PinchZoomWithoutRectanglesDoesNothing) {
    testsupport::LogCapture logs;
    auto plain = GameObject::Create("Plain");
    auto inside = GameObject::Create("Inside", true);
    inside->transform()->SetParent(plain->transform(), false);
    auto zoom = inside->AddComponent<UiPinchZoom>();
    auto flat = GameObject::Create("Flat")->AddComponent<UiPinchZoom>();
    zoom->drag = flat->drag = true;
    Step();
    Input::TouchDown(1, {100, 100});
    Input::TouchDown(2, {200, 100});
    Step();
    Input::TouchMove(2, {400, 100});
    Step();
    EXPECT_EQ(inside->transform()->localScale(), (Vector3{1, 1, 1}));
    flat->Reset();
    EXPECT_TRUE(logs.Messages().empty());
}

// ---- GestureSlider ---------------------------------------------------------------------------

class Probe : public engine::Behaviour,
              public engine::ui::IPointerDownHandler,
              public engine::ui::IPointerClickHandler,
              public engine::ui::IInitializePotentialDragHandler,
              public engine::ui::IBeginDragHandler,
              public engine::ui::IDragHandler,
              public engine::ui::IEndDragHandler {
public:
    // Adds the receiver's name, since the scroll view and the button both carry a probe and the
    // event alone would not tell them apart.
    void Note(const char* what) { g_log.push_back(std::string(what) + ":" + gameObject()->GetName()); }
    void OnPointerDown(const PointerEventPtr&) override { Note("down"); }
    void OnPointerClick(const PointerEventPtr&) override { Note("click"); }
    void OnInitializePotentialDrag(const PointerEventPtr&) override { Note("init"); }
    void OnBeginDrag(const PointerEventPtr&) override { Note("begin"); }
    void OnDrag(const PointerEventPtr&) override { Note("drag"); }
    void OnEndDrag(const PointerEventPtr&) override { Note("end"); }
};

// Tests the swipe layer by calling its handlers directly, apart from the dispatcher test. The
// layer is created last and covers the scroll view and the button, so neither would get a pointer
// event unless the layer hands it on. The scroll view spans x from 100 to 900, the button 250 to
// 350 and the layer 0 to 1000, all at y = 500.
class SliderTest : public TouchWidgets {
protected:
    void SetUp() override {
        TouchWidgets::SetUp();
        scroll = Panel("Scroll", {500, 500}, {800, 400});
        scrollRect = scroll->AddComponent<engine::ui::ScrollRect>();
        scroll->AddComponent<Probe>();
        button = Panel("Button", {300, 500}, {100, 100}, nullptr);
        button->AddComponent<Probe>();
        layerObject = Panel("Layer", {500, 500}, {1000, 600});
        slider = layerObject->AddComponent<GestureSlider>();
        slider->OnPrePage = GestureSlider::OnPrePageDelegate::FromFunction([] { g_log.push_back("pre"); });
        slider->OnNextPage = GestureSlider::OnNextPageDelegate::FromFunction([] { g_log.push_back("next"); });
    }
    PointerEventPtr Event(const Vector2& p) {
        auto e = std::make_shared<engine::PointerEventData>();
        e->position = p;
        // Names the layer as the object under the pointer, as it would be in a real press. The
        // hand-on uses this to leave the layer itself out.
        e->pointerCurrentRaycast.gameObject = layerObject;
        return e;
    }
    void Swipe(const Vector2& from, const Vector2& to) {
        slider->OnPointerDown(Event(from));
        slider->OnPointerUp(Event(to));
    }
    std::shared_ptr<GameObject> scroll, button, layerObject;
    std::shared_ptr<engine::ui::ScrollRect> scrollRect;
    std::shared_ptr<GestureSlider> slider;
};

// A page turns at 150 pixels sideways but not at 149. A tap may drift 5 pixels on both axes, while
// 6 on one is too far. Between the two limits the release does nothing.
TEST_F(SliderTest, SwipesOf150PixelsTurnPagesAndSmallTapsClick) {
    slider->enableEventPass = true;
    slider->passToGO = {button};
    const struct {
        float dx, dy;
        const char* outcome;
    } cases[] = {{150, 0, "pre"},     {149, 0, ""},         {-150, 40, "next"}, {-149, 0, ""},
                 {5, 5, "click:Button"}, {6, 0, ""},       {0, -6, ""},        {-5, -5, "click:Button"}};
    for (const auto& c : cases) {
        g_log.clear();
        Swipe({300, 500}, {300 + c.dx, 500 + c.dy});
        // The press is handed to the button in all the cases, so the outcome of the release is
        // what differs. An empty outcome means that nothing may follow the press.
        std::vector<std::string> want{"down:Button"};
        if (*c.outcome) want.push_back(c.outcome);
        EXPECT_EQ(g_log, want) << c.dx << "," << c.dy;
        EXPECT_EQ(slider->downPos(), (Vector2{0, 0}));
    }
}

// Press and release on the same point would be a click on the button if passing were on. Here the
// list is filled but the flag is off, and no drag may be marked as begun either.
TEST_F(SliderTest, WithoutEventPassNothingIsHandedOn) {
    slider->passToGO = {button};
    Swipe({300, 500}, {300, 500});
    slider->OnInitializePotentialDrag(Event({500, 500}));
    slider->OnBeginDrag(Event({500, 500}));
    slider->OnEndDrag(Event({500, 500}));
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(slider->isBeginDrag());
}

TEST_F(SliderTest, HandOnSkipsTheObjectUnderThePointerAndEntriesNotHit) {
    slider->enableEventPass = true;
    auto elsewhere = Panel("Elsewhere", {900, 100});
    elsewhere->AddComponent<Probe>();
    // The list holds an empty entry, a panel around (900, 100) that the point misses, the layer
    // itself and the button. Only the last is both hit and not the object under the pointer.
    slider->passToGO = {nullptr, elsewhere, layerObject, button};
    slider->OnPointerClick(Event({300, 500}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"click:Button"}));
    slider->passToGO.clear();  // the layer's own object in its list would hold the layer
}

// isBeginDrag decides whether drag events are passed on. It is set by a potential drag over the
// scroll view and cleared by the end of a drag, so events before the first or after the second are
// dropped.
TEST_F(SliderTest, DragsGoToTheScrollViewOnlyWhenTheyStartOverIt) {
    slider->enableEventPass = true;
    slider->scrollRect = scrollRect;
    // Not begun over the scroll view: dropped.
    slider->OnBeginDrag(Event({500, 500}));
    slider->OnDrag(Event({520, 500}));
    EXPECT_TRUE(g_log.empty());
    // Begun outside it (the hits lack it): dropped too.
    slider->OnInitializePotentialDrag(Event({960, 500}));
    EXPECT_FALSE(slider->isBeginDrag());
    slider->OnInitializePotentialDrag(Event({500, 500}));
    EXPECT_TRUE(slider->isBeginDrag());
    slider->OnBeginDrag(Event({500, 500}));
    slider->OnDrag(Event({520, 500}));
    slider->OnEndDrag(Event({540, 500}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"init:Scroll", "begin:Scroll", "drag:Scroll", "end:Scroll"}));
    EXPECT_FALSE(slider->isBeginDrag());
    slider->OnDrag(Event({520, 500}));
    EXPECT_EQ(g_log.size(), 4u);
}

// Runs the real event order through the input helpers, which the direct calls above cannot show.
// The press at (500, 500) misses the button, so the first entry comes from the scroll view. Moving
// 200 pixels left passes the 150 needed for the next page.
TEST_F(SliderTest, TheDispatcherDrivesTheLayerAndItsHandOn) {
    slider->enableEventPass = true;
    slider->scrollRect = scrollRect;
    slider->passToGO = {button};
    UIInput::Drag(layerObject, {500, 500}, {300, 500}, 4);
    // The press tells the layer a drag may start, which goes on to the scroll view; the release
    // is the layer's swipe; the end of the drag follows it.
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log.front(), "init:Scroll");
    EXPECT_EQ(g_log[1], "begin:Scroll");
    // Counted from the back, because the number of drag entries in between is not fixed by this
    // test.
    EXPECT_EQ(g_log[g_log.size() - 2], "next");
    EXPECT_EQ(g_log.back(), "end:Scroll");
    EXPECT_FALSE(slider->isBeginDrag());
    // A tap over the scroll view: its potential drag is handed on, and stays handed on until an
    // end of a drag comes.
    g_log.clear();
    UIInput::Click(layerObject);
    EXPECT_EQ(g_log, (std::vector<std::string>{"init:Scroll"}));
    EXPECT_TRUE(slider->isBeginDrag());
}

// ---- Slide3DComponent ------------------------------------------------------------------------

class CarouselTest : public TouchWidgets {
protected:
    // Sets up a carousel filling a 1080 by 720 screen, with a child picture on top, so presses at
    // the centre land on the child. No curves are set, which gives the plain return speed. The
    // panel's m_flow of 0.5 seconds is the time it stays hidden after a switch.
    void SetUp() override {
        TouchWidgets::SetUp();
        engine::Screen::SetResolution(1080, 720);
        carouselObject = Panel("Carousel", {540, 360}, {1080, 720});
        inner = Panel("Hero", {540, 360}, {200, 200}, carouselObject);
        auto cam = GameObject::Create("HeroCamera");
        camera = cam->AddComponent<engine::Camera>();
        cam->transform()->SetLocalPosition({0, 0, -5});
        panel = GameObject::Create("HeroPanel");
        panel->transform()->SetLocalPosition({1, 2, 3});
        carousel = carouselObject->AddComponent<Slide3DComponent>();
        carousel->m_heroCamera = camera;
        carousel->heroPanel = panel->transform();
        carousel->m_flow = 0.5f;
        carousel->SetOnSlideBegin(Slide3DComponent::SlideBegin::FromFunction(
            [](int32_t side) { g_log.push_back("begin " + std::to_string(side)); }));
        carousel->SetOnSlideEnd(Slide3DComponent::SlideEnd::FromFunction([] { g_log.push_back("end"); }));
        carousel->SetOnClick(Slide3DComponent::DelegateOnClick::FromFunction([] { g_log.push_back("click"); }));
        Step();
    }
    float X() const { return camera->transform()->localPosition().x; }
    // Presses at the screen's centre and moves sideways in the next frame. Passing false for
    // release keeps the finger down, so the test can look at the drag before deciding what
    // follows.
    void DragBy(float dx, bool release = true) {
        Input::TouchDown(1, {540, 360});
        Step();
        Input::TouchMove(1, {540 + dx, 360});
        Step();
        if (!release) return;
        Input::TouchUp(1, {540 + dx, 360});
        Step();
    }
    std::shared_ptr<GameObject> carouselObject, inner, panel;
    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<Slide3DComponent> carousel;
};

// 540 pixels are worth 5.5 units, so 270 give 2.75, against the finger's direction. Letting go
// that far out switches the hero: the camera jumps to the opposite side, the panel is hidden, and
// the end callback waits until the return reaches 0.
TEST_F(CarouselTest, HalfAScreenIs5Point5UnitsAndAFarReleaseSwitches) {
    DragBy(270, false);
    EXPECT_FLOAT_EQ(X(), -2.75f);
    EXPECT_FLOAT_EQ(camera->transform()->localPosition().z, -5);
    EXPECT_TRUE(carousel->isDragging());
    Input::TouchUp(1, {810, 360});
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0"}));
    EXPECT_FLOAT_EQ(X(), 10);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(carousel->endPending());
    // The return: 1 unit a second without curves; the panel is back after m_flow seconds.
    frames.Steps(40, 1.0f / 60);
    EXPECT_TRUE(panel->activeSelf());
    frames.Steps(600, 1.0f / 60);
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_FALSE(carousel->isReturning());
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "end"}));
    // The other way: begin 1 and a jump to -10.
    g_log.clear();
    // 300 pixels left take the camera to about +3.06, far enough to switch, and from there it
    // jumps to the negative side.
    DragBy(-300);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 1"}));
    EXPECT_FLOAT_EQ(X(), -10);
}

TEST_F(CarouselTest, SmallReleasesClickOrJustReturnAndAVetoKeepsTheHero) {
    DragBy(4.9f);  // 0.05 units
    EXPECT_EQ(g_log, (std::vector<std::string>{"click"}));
    frames.Steps(10);
    g_log.clear();
    DragBy(-147.3f);  // 1.5 units: neither
    EXPECT_TRUE(g_log.empty());
    EXPECT_NEAR(X(), 1.5f, 1e-3f);
    EXPECT_TRUE(carousel->isReturning());
    frames.Steps(200);
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_TRUE(g_log.empty());  // no switch, no end
    // The begin callback runs before the question is asked. A refusal then means no jump and no
    // hidden panel, and the camera goes back from -2.75 instead of from 10.
    carousel->SetIsCanJump(Slide3DComponent::DelegateIsCanJump::FromFunction([](int32_t side) {
        g_log.push_back("may " + std::to_string(side));
        return false;
    }));
    DragBy(270);
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "may 0"}));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_NEAR(X(), -2.75f, 1e-4f);
    Step();
    EXPECT_GT(X(), -2.75f);  // returning from where it was let go
}

// A press counts for the carousel when it lands on the carousel or a part of it. The cover is
// neither, so the return started from 3 keeps running under the finger.
TEST_F(CarouselTest, APressOnAnotherObjectNeitherDragsNorStopsTheReturn) {
    carousel->SetCameraPosition(3);
    Step();
    auto cover = Panel("Cover", {540, 360}, {300, 300});  // on top of the carousel
    Input::TouchDown(1, {540, 360});
    Step();
    Input::TouchMove(1, {700, 360});
    Step();
    EXPECT_FALSE(carousel->isDragging());
    EXPECT_LT(X(), 3);
    EXPECT_TRUE(carousel->isReturning());
    Input::TouchUp(1, {700, 360});
    Step();
    // Removed at once and not at the end of a frame, so that the next press can reach the
    // carousel.
    engine::Object::DestroyImmediate(cover);
    // A press on a live part of the carousel stops the return where it is.
    const float before = X();
    // Taking hold freezes the camera in the same frame, as the comparison with the position read
    // just before shows.
    Input::TouchDown(2, {540, 360});
    Step();
    EXPECT_TRUE(carousel->isDragging());
    EXPECT_FALSE(carousel->isReturning());
    EXPECT_FLOAT_EQ(X(), before);
    // Enabling the component again clears the drag.
    carousel->SetEnabled(false);
    carousel->SetEnabled(true);
    EXPECT_FALSE(carousel->isDragging());
}

// Curves replace the plain speed of 1 unit a second. With speed 4 at the start and no damping, the
// first frame covers 4 / 60, about 0.067 units.
TEST_F(CarouselTest, CurvesShapeTheReturn) {
    // Speed 4 at the start, 1 at the end; damping 0: faster than without curves.
    carousel->m_SwitchSpeed = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 4, 1, 1));
    carousel->m_CameraDamping = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 0));
    carousel->SetCameraPosition(10);
    Step();
    EXPECT_NEAR(X(), 10 - 4.0f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(camera->transform()->localPosition().y, 0);
    // A curve that asks for a negative speed holds the camera.
    carousel->m_SwitchSpeed = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, -1, 1, -1));
    const float held = X();
    Step();
    EXPECT_FLOAT_EQ(X(), held);
}

// On a screen one pixel wide there is no usable half width to scale the drag by. The press still
// starts a drag, but the move must leave the camera at 0 and not produce a NaN.
TEST_F(CarouselTest, AScreenTooNarrowSkipsTheDragStep) {
    engine::Screen::SetResolution(1, 720);
    Input::TouchDown(1, {0, 360});
    Step();
    EXPECT_TRUE(carousel->isDragging());
    Input::TouchMove(1, {1, 360});
    Step();
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_FALSE(std::isnan(X()));
}

// The timer that shows the panel again does not depend on the carousel that started it. If it did,
// destroying the carousel during the wait would leave the panel hidden for good.
TEST_F(CarouselTest, ThePanelTimerHoldsThePanelWeaklyAndOutlivesTheComponent) {
    carousel->OnHeroSelected();
    EXPECT_FALSE(panel->activeSelf());
    carousel->OnHeroSelected();  // restarts the wait
    // The second selection replaced the first timer, so one call is pending and not two.
    EXPECT_EQ(delaycall::DelayedCall::PendingCount(), 1);
    engine::Object::Destroy(carouselObject);
    frames.Steps(40);
    EXPECT_TRUE(panel->activeSelf());  // a live panel is shown again
    // A panel destroyed meanwhile: the call does nothing.
    auto other = GameObject::Create("Other")->AddComponent<Slide3DComponent>();
    auto gone = GameObject::Create("Gone");
    other->heroPanel = gone->transform();
    other->m_flow = 0.1f;
    other->OnHeroSelected();
    // The timer is still pending here. It must not keep the panel alive or touch it, and it must
    // still run out, which the final count of 0 shows.
    engine::Object::DestroyImmediate(gone);
    frames.Steps(20);
    EXPECT_EQ(delaycall::DelayedCall::PendingCount(), 0);
}

// Press, release and the public calls all have to cope with empty references. Without a camera no
// return starts, and without a panel no timer is created, yet selecting a hero still marks an end
// as pending.
TEST_F(TouchWidgets, ACarouselWithoutCameraOrPanelDoesNothing) {
    auto carousel = Panel("Carousel", {540, 360}, {1080, 720})->AddComponent<Slide3DComponent>();
    Input::TouchDown(1, {540, 360});
    Step();
    Input::TouchUp(1, {540, 360});
    Step();
    carousel->SetCameraPosition(5);
    EXPECT_FALSE(carousel->isReturning());
    carousel->SetHeroLocalPosY(1, 2);
    carousel->OnHeroSelected();
    EXPECT_TRUE(carousel->endPending());
    EXPECT_EQ(delaycall::DelayedCall::PendingCount(), 0);
}

}  // namespace
