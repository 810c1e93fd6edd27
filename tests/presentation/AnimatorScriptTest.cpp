// The animator control as scripts drive it: Play's one- and two-argument forms and its argument
// error, the callbacks built with the class's constructors, and the receivers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ScriptApp.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "presentation/AnimatorCtrl.h"

namespace {

class AnimatorScript : public testsupport::ScriptAppTest {
protected:
    // Two layers, each with a state of 0.1 s that ends within a few frames. The controller has no
    // animation events, so the receivers are called by the scripts themselves.
    std::shared_ptr<AnimatorCtrl> Panel() {
        auto go = engine::GameObject::Create("Panel", true);
        auto animator = go->AddComponent<engine::Animator>();
        std::string error;
        animator->SetController(engine::AnimatorController::FromJson(nlohmann::json::parse(R"({"layers": [
            {"states": [{"name": "Idle"}, {"name": "Show", "length": 0.1}],
             "transitions": [{"trigger": "Show", "to": "Show"}]},
            {"states": [{"name": "Rest"}, {"name": "Wave", "length": 0.1}]}]})"),
                                                                     error));
        return go->AddComponent<AnimatorCtrl>();
    }
};

}  // namespace

TEST_F(AnimatorScript, PlayTakesANameOrANameAndATruncatedLayer) {
    auto ctrl = Panel();
    Set("ctrl", ctrl);
    // Layer 1.9 is cut to 1, where Wave lives; rounding would give 2, a layer this controller does
    // not have. The counter shows that the end is reported once through the script delegate.
    app->Run(R"(
        ends = 0
        ctrl.OnPlayEnd = AnimatorCtrl.OnPlayEndDelegate(function() ends = ends + 1 end)
        ctrl:Play("Wave", 1.9)
    )");
    EXPECT_EQ(ctrl->layerIndex(), 1);
    EXPECT_TRUE(ctrl->animator()->GetCurrentAnimatorStateInfo(1).IsName("Wave"));
    app->Steps(10);
    EXPECT_EQ(app->Eval<int>("ends"), 1);
    // The one-argument form finds Show on layer 0. The loop then calls Play with no argument and
    // with three, and both counts must raise the argument error, not play something by default.
    app->Run(R"(
        ctrl:Play("Show")
        assert(ctrl:CheckAnimatorIsPlaying(0, "Show") == true)
        for _, args in ipairs({{}, {"Show", 0, 1}}) do
            local ok, err = pcall(ctrl.Play, ctrl, unpack(args))
            assert(not ok and err:find("invalid arguments to method: AnimatorCtrl.Play", 1, true), tostring(err))
        end
    )");
    app->Steps(10);
    EXPECT_EQ(app->Eval<int>("ends"), 2);
    EXPECT_TRUE(app->Eval<bool>("ctrl:CheckAnimatorIsPlaying(0, 'Show') == false"));
}

TEST_F(AnimatorScript, ReceiversReachTheCallbacksAndAMissingAnimatorIsAScriptError) {
    auto ctrl = Panel();
    auto bare = engine::GameObject::Create("Bare", true)->AddComponent<AnimatorCtrl>();
    Set("ctrl", ctrl);
    Set("bare", bare);
    // The second constructor argument becomes the function's self, which is how "self:boom" gets
    // its first half. OnShowEnd has no callback and OnEventCall is set to nil before "quiet", so
    // seen stays at two entries. On the bare control the show, hide and playAni calls pass
    // silently, while the calls that need an animator raise errors that pcall catches.
    app->Run(R"(
        seen = {}
        local owner = {tag = "self"}
        ctrl.OnEventCall = AnimatorCtrl.OnEventCallDelegate(function(self, text) seen[#seen + 1] = self.tag .. ":" .. tostring(text) end, owner)
        ctrl.OnShowStart = AnimatorCtrl.OnShowStartDelegate(function() seen[#seen + 1] = "start" end)
        ctrl:EventCallFunc("boom")
        ctrl:OnShowStartEvent()
        ctrl:OnShowEndEvent()
        ctrl.OnEventCall = nil
        ctrl:EventCallFunc("quiet")
        assert(#seen == 2 and seen[1] == "self:boom" and seen[2] == "start", table.concat(seen, ","))
        bare:StartShowAnim()
        bare:playAni()
        bare:StartHideAnim()
        for _, m in ipairs({"PauseAni", "ResoureAni"}) do
            local ok, err = pcall(bare[m], bare)
            assert(not ok and err:find("has no animator", 1, true), m)
        end
        assert(not pcall(bare.Play, bare, "Show"))
        assert(not pcall(bare.CheckAnimatorIsPlaying, bare, 0, "Show"))
    )");
}
