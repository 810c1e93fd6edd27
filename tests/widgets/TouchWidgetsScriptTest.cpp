// The touch widgets as scripts reach them: the camera touch's box, callbacks, flight and root
// lookup; the carousel's opaque curves and write-only callbacks; the swipe layer's lists and
// callbacks; the pinch zoom's limits.
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "widgets/CameraTouch.h"
#include "widgets/GestureSlider.h"
#include "widgets/Slide3DComponent.h"
#include "widgets/UiPinchZoom.h"
#include "widgets/WidgetTypes.h"

using namespace Orv;

namespace {

// Fixture for widgets driven from Lua. Members are built in declaration order, so the log capture
// is in place before the Lua state is bound, and the state is torn down before the capture. SetUp
// runs after that and registers the widget types before a test adds a component.
class TouchScript : public ::testing::Test {
protected:
    void SetUp() override { RegisterWidgetTypes(); }
    testsupport::FrameDriver frames;
    testsupport::LogCapture logs;
    testsupport::LuaHarness lua{[](lua::State& s) {
        LuaBinder::Bind(s);
        DelegateFactory::Init();
    }};
    template <class T>
    void Global(const std::string& name, const std::shared_ptr<T>& v) {
        // Going through a Lua function makes the shared pointer cross the binder as an ordinary
        // call argument, so a script sees the same kind of value it would get from bound code.
        // Defining the helper again on each call has no further effect.
        lua.Run("function __set(k, v) _G[k] = v end");
        lua.State().CallGlobal("__set", name, v);
    }
};

}  // namespace

TEST_F(TouchScript, CameraTouchMembers) {
    auto go = engine::GameObject::Create("Cam");
    auto touch = go->AddComponent<CameraTouch>();
    Global("touch", touch);
    // The defaults are read before the first write. A flight of zero seconds is still playing when
    // LockTarget returns, so its handle and the arrival check go into _G, where the second chunk
    // can reach them after a frame. The name lookup accepts nil and is case-sensitive. The last
    // flight is killed at once, so it cannot disturb the first one or move the camera later.
    lua.Run(R"(
        expect_near(touch.minX, -700, 1e-6); expect_near(touch.maxX, 70, 1e-6)
        expect_near(touch.minY, 35, 1e-6); expect_near(touch.maxY, 65, 1e-6)
        expect_near(touch.minZ, -400, 1e-6); expect_near(touch.maxZ, 400, 1e-6)
        expect_near(touch.errorDistance, 2, 1e-6)
        expect_near(touch.moveRatio, 3, 1e-6); expect_near(touch.scaleRatio, 30, 1e-6)
        expect_eq(touch.isDragingSlider, false)
        expect_eq(touch.touchDown, nil)
        touch.maxX = 10
        touch.isDragingSlider = true
        touch.touchUp = Orv.CameraTouch.TouchDelegate(function(go) end)
        expect_eq(touch.touchUp ~= nil, true)
        local arrived = nil
        local t = touch:LockTarget(Vector3.New(5, 40, 0), Vector3.New(0, 90, 0), 0,
                                   Engine.Events.EventAction_Engine_GameObject(function(go) arrived = go.name end))
        expect_eq(t:IsPlaying(), true)
        _G.lockTween = t
        _G.arrivedName = function() return arrived end
        expect_eq(Orv.CameraTouch.GetRootGameObjectByName(nil), nil)
        expect_eq(Orv.CameraTouch.GetRootGameObjectByName("Cam"), touch.gameObject)
        expect_eq(Orv.CameraTouch.GetRootGameObjectByName("cam"), nil)
        touch:LockTarget(Vector3.New(0, 40, 0), Vector3.New(0, 0, 0), 1, nil):Kill()
    )");
    // Read from the C++ side, to show that the script wrote to the component itself and not to a
    // copy held in Lua.
    EXPECT_FLOAT_EQ(touch->maxX, 10);
    EXPECT_TRUE(touch->isDragingSlider);
    // One frame is enough for the zero-length flight to complete and call back with the camera's
    // object.
    frames.Step();
    lua.Run(R"(
        expect_eq(arrivedName(), "Cam")
        expect_eq(lockTween:IsComplete(), true)
    )");
}

// Follows one curve from C++ into a script, on to a second component and back. The script can
// hold, compare and assign the curve, while its values are checked in C++.
TEST_F(TouchScript, CarouselCurvesAreOpaqueAndItsCallbacksWriteOnly) {
    auto carousel = engine::GameObject::Create("Carousel")->AddComponent<Slide3DComponent>();
    auto other = engine::GameObject::Create("Other")->AddComponent<Slide3DComponent>();
    // A straight line from (0, 0) to (1, 1) gives 0.5 at 0.5, which lets the test recognise the
    // curve after it has moved to the other carousel.
    carousel->m_CameraDamping = std::make_shared<engine::AnimationCurve>(engine::AnimationCurve::Linear(0, 0, 1, 1));
    auto cam = engine::GameObject::Create("HeroCam")->AddComponent<engine::Camera>();
    Global("carousel", carousel);
    Global("other", other);
    Global("cam", cam);
    // An unset curve reads as nil, and assigning nil clears one. The camera is assigned before
    // SetCameraPosition, because without a camera that call starts no return. Assigning a number
    // where a curve belongs must raise an error and leave the earlier curve in place, which the
    // checks after the script rely on.
    lua.Run(R"(
        local c = carousel.m_CameraDamping
        expect_eq(tostring(c):find("Engine.AnimationCurve", 1, true) ~= nil, true)
        expect_eq(c == carousel.m_CameraDamping, true)
        expect_eq(carousel.m_SwitchSpeed, nil)
        other.m_SwitchSpeed = c
        carousel.m_CameraDamping = nil
        carousel.m_heroCamera = cam
        carousel.m_flow = 1.5
        carousel.IsCanJump = Slide3DComponent.DelegateIsCanJump(function(dir) return false end)
        carousel.OnSlideBegin = Slide3DComponent.SlideBegin(function(side) end)
        carousel.OnSlideEnd = Slide3DComponent.SlideEnd(function() end)
        carousel.OnClick = Slide3DComponent.DelegateOnClick(function() end)
        carousel:SetCameraPosition(4)
        carousel:SetHeroLocalPosY(1, 2)
        carousel:OnHeroSelected()
        expect_error(function() other.m_SwitchSpeed = 3 end, "")
    )");
    EXPECT_FALSE(carousel->m_CameraDamping);
    // An assertion that stops the test here, since the next line dereferences the curve. It was
    // shared, so clearing the first carousel's field did not end its life.
    ASSERT_TRUE(other->m_SwitchSpeed);
    EXPECT_FLOAT_EQ(other->m_SwitchSpeed->Evaluate(0.5f), 0.5f);
    EXPECT_EQ(carousel->m_heroCamera, cam);
    EXPECT_FLOAT_EQ(carousel->m_flow, 1.5f);
    // No frame has run since SetCameraPosition(4), so the return is pending but has not yet moved
    // the camera off 4.
    EXPECT_FLOAT_EQ(cam->transform()->localPosition().x, 4);
    EXPECT_TRUE(carousel->isReturning());
}

TEST_F(TouchScript, SwipeLayerAndPinchZoomMembers) {
    auto layer = engine::GameObject::Create("Layer", true)->AddComponent<GestureSlider>();
    auto target = engine::GameObject::Create("Target", true);
    auto zoom = engine::GameObject::Create("Zoom", true)->AddComponent<UiPinchZoom>();
    Global("layer", layer);
    Global("target", target);
    Global("zoom", zoom);
    // The Lua table { target } arrives as an array read from index 0 with a Length, so Lua's first
    // entry becomes element 0. A nil event must be tolerated even with event passing on and a
    // target listed. Reset is called before a frame has started the component, and it leaves the
    // drag flag as the script set it.
    lua.Run(R"(
        expect_eq(layer.enableEventPass, false)
        expect_eq(layer.scrollRect, nil)
        layer.enableEventPass = true
        layer.passToGO = { target }
        expect_eq(layer.passToGO[0], target)
        expect_eq(layer.passToGO.Length, 1)
        local pages = {}
        layer.OnPrePage = GestureSlider.OnPrePageDelegate(function() pages[#pages + 1] = "pre" end)
        layer.OnNextPage = GestureSlider.OnNextPageDelegate(function() pages[#pages + 1] = "next" end)
        layer:OnPointerDown(nil)
        expect_near(zoom.MaxScale, 6, 1e-6)
        expect_near(zoom.MinScale, 0.6, 1e-6)
        expect_eq(zoom.drag, false)
        zoom.drag = true
        zoom:Reset()
    )");
    EXPECT_TRUE(layer->enableEventPass);
    ASSERT_EQ(layer->passToGO.size(), 1u);
    EXPECT_EQ(layer->passToGO[0], target);
    EXPECT_TRUE(zoom->drag);
}
