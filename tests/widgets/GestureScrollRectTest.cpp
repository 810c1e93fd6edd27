// The zoom-and-pan scroll view: pans with their glide end, pinches by two pointer ids, the scale
// rules and the clamp, taps, the position veto, scripted moves on the tween clock, and the
// faults it is built to survive (a zero start distance, a zero scale, destruction mid-move).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInput.h"
#include "widgets/GestureScrollRect.h"

using namespace Orv;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using engine::PointerEventData;
using engine::ui::PointerEventPtr;
using engine::ui::UIInput;

namespace {

// Builds a pointer event pressed where it stands. Tests keep the pointer and change its position
// between calls, so one event object plays one finger for a whole gesture.
PointerEventPtr Pointer(int32_t id, Vector2 at) {
    auto e = std::make_shared<PointerEventData>();
    e->pointerId = id;
    e->position = at;
    e->pressPosition = at;
    return e;
}

// Sets up one gesture view with its content, a frame driver for its timed work, and a log of the
// delegates it raises. Tests either call the pointer handlers directly or go through the UI
// dispatcher.
class MapView : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject::Create("Events")->AddComponent<engine::EventSystem>();
        // An orthographic main camera at the origin looking along +z, one unit a pixel.
        auto camObject = GameObject::Create("Main Camera", true);
        camObject->tag = "MainCamera";
        camObject->transform()->SetLocalPosition({0, 0, -10});
        auto cam = camObject->AddComponent<engine::Camera>();
        cam->orthographic = true;
        // The orthographic size is half the visible height, so half the screen's height in units
        // makes one unit cover one pixel. The expected positions in these tests rely on that.
        cam->orthographicSize = engine::Screen::height() / 2.0f;
        // The viewport: 400 x 300, its pivot at its top-left corner, that corner on the screen's
        // centre; the content: 1000 x 800 about its centre.
        auto go = GameObject::Create("Map", true);
        // Kept inactive until the content is assigned, so that the view does not wake half
        // configured.
        go->SetActive(false);
        viewRect = std::static_pointer_cast<RectTransform>(go->transform());
        viewRect->sizeDelta = {400, 300};
        viewRect->pivot = {0, 1};
        go->AddComponent<engine::ui::Image>();
        auto c = GameObject::Create("Content", true);
        c->transform()->SetParent(go->transform(), false);
        content = std::static_pointer_cast<RectTransform>(c->transform());
        content->sizeDelta = {1000, 800};
        view = go->AddComponent<GestureScrollRect>();
        view->content = content;
        // Without inertia the content rests as soon as the finger lifts, so the glide end follows
        // within a few frames and the positions stay exact.
        view->inertia = false;
        go->SetActive(true);
        view->OnDragBegin = GestureScrollRect::OnDragBeginDelegate::FromFunction([this] { log.push_back("begin"); });
        view->OnDragEnd = GestureScrollRect::OnDragEndDelegate::FromFunction([this] { log.push_back("end"); });
        view->OnScaleChange = GestureScrollRect::OnScaleChangeDelegate::FromFunction([this] { log.push_back("scale"); });
        view->OnScrollAnimationEnd =
            GestureScrollRect::OnScrollAnimationDelegate::FromFunction([this] { log.push_back("glide end"); });
    }
    float Scale() const { return content->localScale().x; }
    // Screen position of a pointer at an offset from the screen's centre.
    static Vector2 At(float x, float y) {
        // The offset (0, 0) is the viewport's top-left corner, so points inside the viewport have
        // x from 0 to 400 and y from -300 to 0.
        return {engine::Screen::width() / 2.0f + x, engine::Screen::height() / 2.0f + y};
    }

    testsupport::FrameDriver frames;
    std::shared_ptr<RectTransform> viewRect, content;
    std::shared_ptr<GestureScrollRect> view;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(MapView, PinchesScaleByTheDistanceChangePastTheDeadZoneWithinTheLimits) {
    struct Case {
        float minScale, maxScale, to;  // pointers start 100 apart
        float expected;
        int scaleEvents;
    };
    // The requested scale is 1 + 0.7 x (to / 100 - 1), applied only when the distance has changed
    // by more than 10 and then clamped. So 111 gives 1.077; 1000 asks for 7.3 and gets 3; 10 asks
    // for 0.37 and gets 0.5. In the first row both limits are 1, so the clamp cancels the change
    // and no event is raised.
    const Case cases[] = {
        {1, 1, 300, 1, 0},             // until scripts set the limits, nothing changes
        {0.5f, 3, 110, 1, 0},          // exactly the dead zone
        {0.5f, 3, 111, 1.077f, 1},     // past it, the whole change counts
        {0.5f, 3, 1000, 3, 1},         // clamped to the top
        {0.5f, 3, 10, 0.5f, 1},        // and to the bottom
        {0.5f, 3, 88, 0.916f, 1},      // 0.7 x (0.88 - 1) below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // One view serves all the cases, so the scale and the log left by the previous case are
        // cleared first.
        content->SetLocalScale({1, 1, 1});
        log.clear();
        view->MinScale = c.minScale;
        view->MaxScale = c.maxScale;
        auto a = Pointer(1, At(0, 0)), b = Pointer(2, At(100, 0));
        view->OnBeginDrag(a);
        view->OnBeginDrag(b);
        b->position = At(c.to, 0);
        view->OnDrag(b);
        EXPECT_NEAR(Scale(), c.expected, 1e-5);
        EXPECT_EQ(std::count(log.begin(), log.end(), "scale"), c.scaleEvents);
        // Both pointers have to be lifted, or the next case would begin with fingers still down.
        view->OnEndDrag(a);
        view->OnEndDrag(b);
        EXPECT_EQ(log.back(), "end");
        EXPECT_TRUE(view->touches().empty());
    }
}

TEST_F(MapView, AScaleRequestUnderTwoHundredthsIsDroppedUnlessItMeetsALimit) {
    view->MinScale = 0.99f;
    view->MaxScale = 3;
    auto a = Pointer(1, At(0, 0)), b = Pointer(2, At(100, 0));
    view->OnBeginDrag(a);
    view->OnBeginDrag(b);
    // Turns the dead zone off; otherwise changes of one or two pixels would be ignored before the
    // scale rule under test is reached.
    view->m_errorDistance = 0;
    b->position = At(99, 0);  // request 0.993: 0.7 hundredths away
    view->OnDrag(b);
    EXPECT_EQ(Scale(), 1);
    // 1 + 0.7 x (0.985 - 1) is 0.9895, which the minimum raises to 0.99. That is still only 0.01
    // from the current scale, but a request that lands on a limit is applied however small its
    // change.
    b->position = At(98.5f, 0);  // 0.9895 clamps to exactly 0.99
    view->OnDrag(b);
    EXPECT_FLOAT_EQ(Scale(), 0.99f);
}

TEST_F(MapView, PinchStartingOnOnePointTakesTheFirstDistanceSeenAsItsStart) {
    view->MinScale = 0.5f;
    view->MaxScale = 3;
    auto a = Pointer(1, At(0, 0)), b = Pointer(2, At(0, 0));
    view->OnBeginDrag(a);
    view->OnBeginDrag(b);
    EXPECT_EQ(view->beginDistance(), 0);
    b->position = At(50, 0);
    // Dividing by a start distance of 0 would give no usable scale, so the first distance other
    // than 0 becomes the start and the scale is left alone for this move.
    view->OnDrag(b);  // only recorded
    EXPECT_EQ(view->beginDistance(), 50);
    EXPECT_EQ(Scale(), 1);
    b->position = At(100, 0);
    // Twice the recorded 50, so 1 + 0.7 x (2 - 1) = 1.7.
    view->OnDrag(b);
    EXPECT_NEAR(Scale(), 1.7f, 1e-5);
}

TEST_F(MapView, ThirdFingerSuspendsThePinchAndItResumesWhenOneOfTheFirstTwoLifts) {
    view->MinScale = 0.5f;
    view->MaxScale = 3;
    auto a = Pointer(1, At(0, 0)), b = Pointer(2, At(100, 0)), c = Pointer(3, At(0, 50)), d = Pointer(4, At(9, 9));
    view->OnBeginDrag(a);
    view->OnBeginDrag(b);
    view->OnBeginDrag(c);
    view->OnBeginDrag(d);  // not accepted, raises nothing
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "begin"}));
    EXPECT_EQ(view->touches().size(), 3u);
    b->position = At(200, 0);
    // With three fingers down a drag moves neither the scale nor the start distance, so the pinch
    // can go on later from its original start.
    view->OnDrag(b);
    EXPECT_EQ(Scale(), 1);  // crowded
    view->OnEndDrag(a);     // b and c remain: 50 apart... against the start of 100
    // Puts c 150 from b, which stands at (200, 0). The start distance of 100 between a and b is
    // still in force, so the scale becomes 1 + 0.7 x 0.5 = 1.35.
    c->position = At(200, 150);
    view->OnDrag(c);
    EXPECT_NEAR(Scale(), 1 + (150.0f / 100 - 1) * 0.7f, 1e-5);
}

TEST_F(MapView, PanMovesTheContentThenTheGlideEndFollowsOnceAtRest) {
    auto a = Pointer(1, At(0, 0));
    view->OnBeginDrag(a);
    EXPECT_TRUE(view->panning());
    a->position = At(-40, 30);
    // A single finger carries the content along one to one: 40 left and 30 up on the screen is
    // (-40, 30) in anchored position.
    view->OnDrag(a);
    EXPECT_EQ(content->anchoredPosition(), (Vector2{-40, 30}));
    view->OnEndDrag(a);
    // The lift raises "end" at once but only marks the glide as pending; the frames that follow
    // find the content at rest and report the glide end, once.
    EXPECT_TRUE(view->endDragOperator());
    frames.Step();
    frames.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "glide end"}));
}

TEST_F(MapView, AGestureThatBecameAPinchHasNoGlideEndAndCancelEndsAnyGesture) {
    view->MaxScale = 2;
    auto a = Pointer(1, At(0, 0)), b = Pointer(2, At(100, 0));
    view->OnBeginDrag(a);
    view->OnBeginDrag(b);
    // Lifting one of two fingers raises nothing; "end" comes with the last finger, which is why
    // the log holds two begins and a single end.
    view->OnEndDrag(a);
    view->OnEndDrag(b);
    frames.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "end"}));
    log.clear();
    view->OnBeginDrag(a);
    // Cancel drops the pointers and raises "end" as a lift would. This gesture had a single
    // finger, so its glide end still follows, and the extra frames show that it comes only once.
    view->Cancel();
    EXPECT_TRUE(view->touches().empty());
    frames.Steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end", "glide end"}));
}

TEST_F(MapView, TwoPointerIdsThroughTheDispatcherPanThenPinch) {
    view->MaxScale = 3;
    view->MinScale = 0.5f;
    // The first move of each finger has to exceed this distance before the dispatcher begins a
    // drag: 20 for the first finger and 10 for the second.
    UIInput::dragThreshold = 5;
    const auto go = view->gameObject();
    UIInput::Press(go, At(10, -10), 1);
    UIInput::Move(go, At(30, -10), 1);
    UIInput::Move(go, At(60, -10), 1);
    // Read before the second finger goes down, while the gesture is still a pan.
    const float panned = content->anchoredPosition().x;
    EXPECT_GT(panned, 0);
    UIInput::Press(go, At(160, -10), 2);
    // The second drag begins here, at 170 against the first finger's 60, so the pinch starts from
    // 110 and not from the 100 at the press.
    UIInput::Move(go, At(170, -10), 2);
    UIInput::Move(go, At(360, -10), 2);  // from 110 apart (where its drag began) to 300
    EXPECT_NEAR(Scale(), 1 + (300.0f / 110 - 1) * 0.7f, 1e-4);
    UIInput::Release(go, At(60, -10), 1);
    UIInput::Release(go, At(360, -10), 2);
    frames.Step();
    EXPECT_EQ(log.back(), "end");
    // The gesture began as a pan but became a pinch, so no glide end may follow.
    EXPECT_EQ(std::count(log.begin(), log.end(), "glide end"), 0);
}

TEST_F(MapView, TheClampKeepsWideContentInsideAndPinsNarrowContentToALimit) {
    struct Case {
        float width;
        Vector3 unscaled;
        float scale;
        Vector3 expected;
    };
    // Width limits (1000 s - 400) / 2; height limits (800 s - 300) / 2.
    const Case cases[] = {
        {1000, {100, 50, 0}, 1, {100, 50, 0}},
        {1000, {400, -400, 0}, 1, {300, -250, 0}},
        {1000, {200, 0, 0}, 2, {400, 0, 0}},
        {200, {0, 0, 0}, 1, {-100, 0, 0}},   // narrower: the limit is -100, never 0
        {200, {-50, 0, 0}, 1, {-100, 0, 0}},
    };
    for (const Case& c : cases) {
        content->sizeDelta = {c.width, 800};
        const Vector3 got = view->Clamp(c.scale, c.unscaled);
        EXPECT_EQ(got, c.expected) << c.width << " " << c.unscaled.x;
    }
}

TEST_F(MapView, TapsReportTheContentPointUnlessAPointerIsDownOrClicksAreOff) {
    std::vector<Vector2> taps;
    view->OnClick = GestureScrollRect::OnClickDelegate::FromFunction([&](float x, float y) { taps.push_back({x, y}); });
    view->OnPointerClick(Pointer(1, At(30, -20)));
    ASSERT_EQ(taps.size(), 1u);
    // The content's centre sits on the viewport's pivot here, the screen's centre.
    EXPECT_NEAR(taps[0].x, 30, 1e-3);
    EXPECT_NEAR(taps[0].y, -20, 1e-3);
    // A finger is down on the view, so the tap that follows is refused.
    view->OnBeginDrag(Pointer(2, At(0, 0)));
    view->OnPointerClick(Pointer(1, At(30, -20)));
    // Lifts that finger again, leaving the click switch as the only thing that can refuse the last
    // tap.
    view->Cancel();
    view->m_bClickEnable = false;
    view->OnPointerClick(Pointer(1, At(30, -20)));
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(MapView, APositionVetoPutsTheContentBackAtItsLastAcceptedPlaceOncePerLateUpdate) {
    int asked = 0;
    bool allow = true;
    view->OnPositionChange = GestureScrollRect::OnPositionChangeDelegate::FromFunction([&] {
        ++asked;
        return allow;
    });
    // Two movements within one frame lead to a single question, and accepting it makes (20, 0) the
    // place to return to.
    content->SetAnchoredPosition({10, 0});
    content->SetAnchoredPosition({20, 0});
    frames.Step();
    EXPECT_EQ(asked, 1);
    allow = false;
    content->SetAnchoredPosition({90, 0});
    // The refused move to 90 is undone in this frame's late update, not at the moment the position
    // is set.
    frames.Step();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(content->anchoredPosition(), (Vector2{20, 0}));
    frames.Step();
    EXPECT_EQ(asked, 2);  // putting it back is not a movement
}

TEST_F(MapView, CentringAnimatesThenReportsAndStoppingItSkipsTheReport) {
    testsupport::LogCapture logs;
    int centred = 0;
    view->OnScrollToCenter = GestureScrollRect::OnScrollToCenterDelegate::FromFunction([&] { ++centred; });
    // A world point 100 right and 50 down of the viewport's centre.
    const float cx = 200, cy = -150;
    // Bringing a point 100 right and 50 below the centre to the centre moves the content the
    // opposite way, to (-100, 50).
    view->ScrollToCenterByWorldXYZ(cx + 100, cy - 50, 0, true);
    EXPECT_TRUE(view->centring());
    frames.Steps(20, 0.02f);
    EXPECT_EQ(centred, 1);
    EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3);
    EXPECT_NEAR(content->anchoredPosition().y, 50, 1e-3);
    // The field keeps the finished centring: the next request logs it; that point is at the
    // centre already, so it is reported at once without a move.
    view->ScrollToCenterByWorldXYZ(cx, cy, 0, true);
    EXPECT_TRUE(logs.Contains("ScrollToCenterByWorldXYZ"));
    EXPECT_EQ(centred, 2);
    EXPECT_FALSE(view->centring());
    // A begin-drag stops a running centring without its report.
    view->ScrollToCenterByWorldXYZ(cx + 100, cy, 0, true);
    // Lets the move get under way, so that the begin-drag interrupts a running centring and not
    // one still waiting to start.
    frames.Step(0.05f);
    view->OnBeginDrag(Pointer(1, At(0, 0)));
    EXPECT_FALSE(view->centring());
    // The same 0.4 seconds were enough for the first centring to finish, so a move that had
    // survived the drag would have raised the count to 3 by now.
    frames.Steps(20, 0.02f);
    EXPECT_EQ(centred, 2);
}

TEST_F(MapView, SteppedZoomAddsTheStepPerFixedStepPastTheLimitsAndClearsItsFlag) {
    // Fixes the step length, because the zoom grows by 0.03 per fixed step and the final scale
    // therefore depends on how many steps run.
    engine::Time::setFixedDeltaTime(0.02f);
    testsupport::LogCapture logs;
    view->MaxScale = 1.2f;
    view->SceneShrinkWorld(5, 1, true);
    EXPECT_TRUE(view->isAnimation);
    frames.Steps(60, 0.02f);
    // Fifty steps of 0.02 make one second and add 1.5, giving 2.5, well past the MaxScale of 1.2,
    // which this zoom does not obey. The tolerance is just over one step, so one step more or less
    // still passes.
    EXPECT_NEAR(Scale(), 1 + 50 * 0.03f, 0.031f);
    EXPECT_FALSE(view->isAnimation);
    EXPECT_TRUE(logs.Contains("Start SceneShrinkWorld"));
}

TEST_F(MapView, AZeroScaleLeavesPositionsAloneAndDestructionStopsTheMoves) {
    // Converting a distance by a scale of 0 would yield infinity or NaN and spoil the content's
    // position, so the two scrolls below have to leave it finite.
    view->SetScale(0);
    view->ScrollWithInternal(10, 10);
    view->ScrollWithAnchoredPositon(10, 10);
    EXPECT_TRUE(std::isfinite(content->anchoredPosition().x));
    EXPECT_TRUE(std::isfinite(content->anchoredPosition().y));
    view->SetScale(1);
    int reports = 0;
    view->OnScrollToWorld = GestureScrollRect::OnScrollToWorldDelegate::FromFunction([&](float, float) { ++reports; });
    view->ScrollToByWorldXYZ(300, -150, 0, 0, 0, 2, 0.4f);
    // Starts the move without finishing it, so that the view is destroyed with a move still in
    // progress.
    frames.Step(0.1f);
    engine::Object::DestroyImmediate(view);
    // Runs another 1.5 seconds, in which a move that outlived its view would reach its end and
    // report.
    frames.Steps(30, 0.05f);
    EXPECT_EQ(reports, 0);
}

TEST_F(MapView, WithoutContentNothingMovesButATapStillReportsZero) {
    // Takes the content away from a view that is already awake, so the later calls have to cope
    // with null on their own.
    view->content = nullptr;
    std::vector<Vector2> taps;
    view->OnClick = GestureScrollRect::OnClickDelegate::FromFunction([&](float x, float y) { taps.push_back({x, y}); });
    view->SetScale(2);
    view->ScrollToCenterByWorldXYZ(1, 2, 0, true);
    view->ScrollWithInternal(5, 5);
    EXPECT_EQ(view->ToContentLocalPosition(view->transform()), (Vector2{0, 0}));
    view->OnPointerClick(Pointer(1, At(5, 5)));
    // The tap at (5, 5) is still reported, but as (0, 0), since there is no content to measure the
    // point against.
    EXPECT_EQ(taps, (std::vector<Vector2>{{0, 0}}));
    // The refused scale change raised no event either.
    EXPECT_TRUE(log.empty());
}
