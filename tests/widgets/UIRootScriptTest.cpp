// The UI root as scripts reach it through the registry (global table UIRoot2d).
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "LuaHarness.h"
#include "TempDir.h"
#include "UIRootFixture.h"
#include "engine/Application.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"

using namespace testsupport;

namespace {

// Runs the UI root from Lua against a built scene and then checks in C++ what the scripts changed.
// Each test steps one frame before its first script, so that the scene has started. Results that
// need time are kept in Lua globals, which a later Run reads after more frames. The order of the
// members matters: the scene stands before the frame driver that builds it, and Lua comes last and
// so is destroyed first.
class UIRootScript : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterWidgetTypes(); }
    LogCapture logs;
    UIRootScene scene;
    FrameDriver frames{[this] { scene.Build(); }};
    LuaHarness lua{[](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    }};
};

}  // namespace

TEST_F(UIRootScript, InstancePropertiesAndOpaqueCameraAndEventSystem) {
    frames.Step();
    // cam is kept in a local so that the camera can be put back after nil is assigned. black then
    // points at the middle layer, so SetBlack(false) hides that layer and not the cover.
    lua.Run(R"lua(
        local root = UIRoot2d.GetInstance()
        expect_eq(root ~= nil, true)
        expect_eq(root == UIRoot2d.GetInstance(), true)
        expect_eq(root.lowPriorityLayer.name, "lowPriority")
        -- the camera and the event system: the same value each read, no members
        local cam = root.uiCamera
        expect_eq(type(cam), "userdata")
        expect_eq(cam == root.uiCamera, true)
        expect_eq(tostring(cam), "engine.Camera")
        expect_eq(root.eventSystem == cam, false)
        expect_error(function() return cam.orthographic end)
        -- read and write: the event system where the camera goes is refused
        expect_error(function() root.uiCamera = root.eventSystem end, "engine.Camera expected")
        expect_error(function() root.uiCamera = root end, "engine.Camera expected")
        root.uiCamera = nil
        expect_eq(root.uiCamera, nil)
        root.uiCamera = cam
        root.black = root.midPriorityLayer
        root:SetBlack(false)
        root:SetDebugMode(nil)
        root:SetDebugMode("1")
    )lua");
    EXPECT_EQ(scene.root->uiCamera, scene.camera);
    EXPECT_EQ(scene.root->black, scene.root->midPriorityLayer);
    EXPECT_FALSE(scene.root->midPriorityLayer->activeSelf());
    EXPECT_TRUE(scene.root->debugConsole->activeSelf());
}

TEST_F(UIRootScript, TimersCallScriptFunctionsAndNilEndsWithoutACall) {
    frames.Step();
    // Counts of 0 and below call back at once, before the method returns. The others wait: sec0
    // comes in the next frame and end2 at the second end of frame, while the nil action adds
    // nothing to calls.
    lua.Run(R"(
        local root = UIRoot2d.GetInstance()
        calls = {}
        root:WaitForEndFrameCallBack(0, function() calls[#calls + 1] = "end0" end)
        root:WaitForFixedUpdateCallBack(-1, function() calls[#calls + 1] = "fixed-1" end)
        expect_eq(table.concat(calls, ","), "end0,fixed-1")
        root:WaitForEndFrameCallBack(2, function() calls[#calls + 1] = "end2" end)
        root:WaitForSecondCallBack(0, Std.Action(function() calls[#calls + 1] = "sec0" end))
        root:WaitForFixedUpdateCallBack(1, nil)
        root:EnableCameraBlackEdge(true, false)
        root:DisplayBlackImage(false, false)
        root:SetFieldOfView(40)
        expect_error(function() root:WaitForEndFrameCallBack("x", nil) end, "number expected, got string")
    )");
    frames.Steps(2);
    lua.Run(R"( expect_eq(table.concat(calls, ","), "end0,fixed-1,sec0,end2") )");
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "EnableTop:False"));
    EXPECT_FLOAT_EQ(scene.camera->fieldOfView, 40);
}

TEST_F(UIRootScript, CaptureWithScriptCallback) {
    TempDir dir;
    engine::Application::SetPersistentDataPath(dir.str());
    frames.Step();
    // done is global for the second Run; the callback comes at the third end of frame.
    lua.Run(R"(
        done = false
        UIRoot2d.GetInstance():CaptureScreen("s.png", function() done = true end)
    )");
    frames.Steps(3);
    lua.Run(R"( expect_eq(done, true) )");
    EXPECT_TRUE(std::filesystem::exists(dir / "s.png"));
}
