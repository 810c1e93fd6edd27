// The framework members on transforms and components, the parabolic flight behind the
// trajectory tweens, the Euler getter and the text-map helpers; in C++ and from scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ScriptApp.h"
#include "engine/EulerAngles.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "presentation/Trajectory.h"
#include "tween/Tween.h"
#include "widgets/DictionayExtension.h"
#include "widgets/TransformExtensions.h"

using namespace Orv;

namespace {

// Tests that need a scene make game objects in C++ and then either call the code directly or hand
// a transform to a Lua script under a short global name. The scripts check their own results with
// assert and use pcall where a call has to fail. The C++ side then steps the app and reads the
// same objects again, because deferred removal and tweens finish only as frames pass.
class TransformExtensionsTest : public testsupport::ScriptAppTest {};

}  // namespace

// Each row flies a fresh object and compares the planned time and one place on the path. The first
// row by hand: 300 units at speed 150 take 2 s, gravity 500 then needs an upward speed of 500 x 2
// / 2 = 500, and after 1 s the height is 500 - 250 = 250. With no sideways distance there is no
// arc: the fourth row is at 50 of 100 after half its time, and the speed form gets time 0 and
// stands on the target at once.
TEST_F(TransformExtensionsTest, TrajectoryTable) {
    struct Case {
        const char* name;
        bool speedForm;
        engine::Vector3 start, target;
        // a is the speed when speedForm is set and the duration otherwise.
        float a, g;
        float time;         // expected flight time
        float at;           // a moment into the flight
        float x, y;         // expected place then
    };
    const std::vector<Case> cases = {
        {"speed, right", true, {0, 0, 0}, {300, 0, 0}, 150, 500, 2, 1, 150, 250},
        {"duration, left", false, {0, 0, 0}, {-300, 0, 0}, 2, 500, 2, 2, -300, 0},
        {"duration, up and right", false, {10, 5, 0}, {110, 55, 0}, 0.8f, 300, 0.8f, 0.8f, 110, 55},
        {"straight up, duration", false, {0, 0, 0}, {0, 100, 0}, 2, 500, 2, 1, 0, 50},
        {"straight up, speed", true, {0, 0, 0}, {0, 100, 0}, 150, 500, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        auto go = engine::GameObject::Create("Flyer", true);
        go->transform()->SetLocalPosition(c.start);
        Trajectory t;
        if (c.speedForm) t.InitWithTargetSpeedG(go->transform(), c.target, c.a, c.g);
        else t.InitWithTargetDurationG(go->transform(), c.target, c.a, c.g);
        EXPECT_NEAR(t.time, c.time, 1e-4) << c.name;
        // The clock is set by hand and Update places the object for that moment, so no tween runs
        // here.
        t.elapseTime = c.at;
        t.Update();
        EXPECT_NEAR(go->transform()->localPosition().x, c.x, 1e-2) << c.name;
        EXPECT_NEAR(go->transform()->localPosition().y, c.y, 1e-2) << c.name;
        // A straight climb has no sideways part, and its angle must still be finite.
        EXPECT_TRUE(std::isfinite(engine::LocalEulerAnglesOf(*go->transform()).z)) << c.name;
    }
    Trajectory t;
    auto go = engine::GameObject::Create("Flyer", true);
    t.InitWithTargetSpeedG(go->transform(), {300, 0, 0}, 150, 500);
    // The launch angle in radians: upward speed 500 over sideways speed 150 is 3.3333.
    EXPECT_NEAR(t.radius, std::atan(3.3333333f), 1e-4);
    for (float bad : {0.0f, NAN, INFINITY}) {
        EXPECT_THROW(t.InitWithTargetSpeedG(go->transform(), {1, 0, 0}, bad, 500), std::invalid_argument);
        EXPECT_THROW(t.InitWithTargetDurationG(go->transform(), {1, 0, 0}, bad, 500), std::invalid_argument);
    }
}

TEST_F(TransformExtensionsTest, EulerAnglesReadBackWhatWasSet) {
    for (engine::Vector3 e : {engine::Vector3{0, 0, 0}, {10, 20, 30}, {350, 45, 90}, {0, 0, 270}, {80, 190, 5}}) {
        const auto back = engine::EulerAnglesOf(engine::Quaternion::Euler(e.x, e.y, e.z));
        const auto again = engine::Quaternion::Euler(back.x, back.y, back.z);
        const auto q = engine::Quaternion::Euler(e.x, e.y, e.z);
        // q and -q are the same rotation, so the size of the dot product is compared with 1; the
        // angles themselves may differ for one rotation.
        const float dot = std::fabs(q.x * again.x + q.y * again.y + q.z * again.z + q.w * again.w);
        EXPECT_NEAR(dot, 1, 1e-4) << e.x << " " << e.y << " " << e.z;
    }
    auto b = engine::EulerAnglesOf(engine::Quaternion::Euler(10, 20, 30));
    EXPECT_NEAR(b.x, 10, 1e-3);
    EXPECT_NEAR(b.y, 20, 1e-3);
    EXPECT_NEAR(b.z, 30, 1e-3);
    // Unnormalised rotations read as their direction.
    auto u = engine::EulerAnglesOf(engine::Quaternion(0, 0, 2 * std::sin(0.25f), 2 * std::cos(0.25f)));
    // A half angle of 0.25 rad is a turn of 0.5 rad, or 28.6479 degrees; the quaternion's length
    // of 2 must not change that.
    EXPECT_NEAR(u.z, 28.6479f, 1e-2);
}

TEST_F(TransformExtensionsTest, ScriptsMoveScaleAndClearByNumbers) {
    auto go = engine::GameObject::Create("Box");
    for (int i = 0; i < 3; ++i) engine::CreateChild(go, "c" + std::to_string(i), true);
    Set("rt", engine::GameObject::Create("Panel", true)->transform());
    auto other = engine::GameObject::Create("Other", true);
    for (int i = 0; i < 2; ++i) engine::CreateChild(other, "d" + std::to_string(i), true);
    Set("t", go->transform());
    Set("o", other->transform());
    // GetLocalPositionXYZ needs its three placeholder arguments, even as nil, and fails without
    // them. GetLocalScale returns the x part, 2 of (2, 3, 4). After RemoveAllChildren the script
    // still counts 3 children, which go with the frame, while the Immediate form is at 0 at once.
    app->Run(R"(
        t:SetLocalPositionXYZ(1, 2, 3)
        t:SetLocalEulerAngles(10, 20, 30)
        local x, y, z = t:GetLocalPositionXYZ(nil, nil, nil)
        assert(x == 1 and y == 2 and z == 3)
        local ok, err = pcall(function() return t:GetLocalPositionXYZ() end)
        assert(not ok, "the placeholders count")
        t:SetLocalScale(2)
        assert(t:GetLocalScale() == 2)
        t:SetLocalScaleXYZ(2, 3, 4)
        assert(t:GetLocalScale() == 2)
        local sx, sy, sz = t:GetLocalScaleXYZ(0, 0, 0)
        assert(sy == 3 and sz == 4)
        t:SetPositionXYZ(5, 6, 7)
        local px, py = t:GetPositionXYZ(nil, nil, nil)
        assert(px == 5 and py == 6)
        t:SetLocalRotation(0, 0, 0, 2)
        local wx = t:TransformPointXYZ(1, 0, 0)
        assert(wx ~= nil)
        local ok2, err2 = pcall(function() return t:GetRectTransform() end)
        assert(not ok2 and string.find(err2, "not a rect transform", 1, true), err2)
        assert(rt:GetRectTransform() == rt)
        t:RemoveAllChildren()
        assert(t.childCount == 3)
        o:RemoveAllChildrenImmediate()
        assert(o.childCount == 0)
        t:SetActive(false)
        assert(t:ActiveSelf() == false)
        t:SetActive(true)
        assert(t:ActiveSelf())
    )");
    EXPECT_FLOAT_EQ(go->transform()->localRotation().w, 2);  // kept unnormalised
    app->Step();
    EXPECT_EQ(go->transform()->childCount(), 0);
    // The script still holds o, so a call on the destroyed object has to end as a Lua error that
    // pcall can catch.
    engine::Object::DestroyImmediate(other);
    app->Run(R"(
        local ok, err = pcall(function() o:SetLocalPositionXYZ(1, 2, 3) end)
        assert(not ok)
    )");
}

TEST_F(TransformExtensionsTest, AScriptFlightLandsOnTheTargetWhenItsTweenEnds) {
    auto go = engine::GameObject::Create("Coin", true);
    Set("t", go->transform());
    // flight is left global so that the Eval below can still ask it after this script ends. The
    // refused speed of 0 comes while the first flight is running and must not disturb its landing.
    app->Run(R"(
        flight = t:DoTrajectoryWithTargetDurationG({x = 200, y = 40, z = 0}, 0.8, 400)
        assert(math.abs(flight:Duration() - 0.8) < 1e-6)
        local ok, err = pcall(function() t:DoTrajectoryWithTargetSpeedG({x = 1, y = 0, z = 0}, 0, 400) end)
        assert(not ok and string.find(err, "speed", 1, true), err)
    )");
    app->Steps(60);
    EXPECT_NEAR(go->transform()->localPosition().x, 200, 1e-3);
    EXPECT_NEAR(go->transform()->localPosition().y, 40, 1e-3);
    EXPECT_TRUE(app->Eval<bool>("not flight:IsPlaying()"));
}

TEST_F(TransformExtensionsTest, TextMapsFromPairsAndInScripts) {
    auto map = DictionayExtension::ToDictionary({{"b", "2"}, {"a", "1"}});
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.begin()->first, "b");  // in the pairs' order
    EXPECT_EQ(*map.Find("a"), "1");
    EXPECT_THROW(DictionayExtension::ToDictionary({{"a", "1"}, {"a", "2"}}), std::invalid_argument);
    EXPECT_TRUE(DictionayExtension::ToDictionary({}).empty());
    // Add refuses a key that is already there, while Set replaces its value: after two Sets level
    // is 4 and Count is 2, not 3.
    app->Run(R"(
        local d = Std.StringDictionary.New()
        assert(d.Count == 0)
        local empty = d:ToTable()
        assert(next(empty) == nil)
        d:Add("name", "orv")
        d:Set("level", "3")
        d:Set("level", "4")
        assert(d:Get("level") == "4" and d.Count == 2)
        local ok, err = pcall(function() d:Add("name", "again") end)
        assert(not ok and string.find(err, "already", 1, true), err)
        local t = d:ToTable()
        assert(t.name == "orv" and t.level == "4")
        for i = 1, 200 do d:ToTable() end
    )");
}
