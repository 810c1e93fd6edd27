// The reward fly-out on the frame driver with seeded generators: emission, the age pass and
// its callbacks, the end of an emitter, refusals, reflection access from scripts; and the UI
// follower.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "LogCapture.h"
#include "ScriptApp.h"
#include "app/PoolManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "presentation/RewardEmitter.h"
#include "presentation/SpineObjSortCtrl.h"
#include "widgets/UIFollow.h"
#include "widgets/UIRoot2d.h"

namespace {

class RewardEmitterTest : public testsupport::ScriptAppTest {
protected:
    void SetUp() override {
        ScriptAppTest::SetUp();
        Orv::RegisterPresentationTypes();
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(7);
        // The counter is static and outlives a test. The tests find emitters by the name
        // RewardEmit_0, so it must start at 0.
        RewardEmitter::_s_rewardEmitterId = 0;
        auto ui = engine::GameObject::Create("UIRoot", true);
        ui->AddComponent<engine::Canvas>();
        root = ui->AddComponent<Orv::UIRoot2d>();
        // Emitters are attached below this layer.
        root->lowPriorityLayer = engine::CreateChild(ui, "lowPriorityLayer", true);
        // This object is required by its name: Show refuses to run once it has been destroyed.
        auto canvas2d = engine::CreateChild(ui, "2dUICanvas", true);
        std::static_pointer_cast<engine::RectTransform>(canvas2d->transform())->sizeDelta = {1000, 1000};
        auto camObject = engine::GameObject::Create("UICamera");
        camera = camObject->AddComponent<engine::Camera>();
        camera->orthographic = true;
        camObject->transform()->SetPosition({0, 0, -10});

        particle = engine::GameObject::Create("Icon", true);
        particle->AddComponent<engine::ui::Image>();
        engine::MarkTemplate(particle);
        tmpl = engine::GameObject::Create("Emitter", true);
        tmpl->AddComponent<engine::ui::Image>();
        auto e = tmpl->AddComponent<RewardEmitter>();
        e->rewardImg = particle;
        // The template carries its own camera, so emitters made with Spawn, which takes no camera,
        // still have one.
        e->uiCamera = camera;
        engine::MarkTemplate(tmpl);
    }
    // Runs fixed steps (one per frame) until the emitter is gone, at most `frames`.
    int RunOut(int frames) {
        int n = 0;
        // A result equal to `frames` can mean that the emitter never ended. The search is by name,
        // so it only follows the emitter numbered 0.
        while (n < frames && engine::GameObject::Find("RewardEmit_0")) {
            app->Step();
            ++n;
        }
        return n;
    }
    std::shared_ptr<Orv::UIRoot2d> root;
    std::shared_ptr<engine::Camera> camera;
    std::shared_ptr<engine::GameObject> tmpl, particle;
};

}  // namespace

TEST_F(RewardEmitterTest, DefaultsFlyEightOnePerStepAndTheEmitterEnds) {
    std::vector<int> started, every, first;
    RewardEmitter::ShowFromUI(tmpl, nullptr, camera, {100, 50, 0}, {-300, 300, 0}, nullptr, [&](int n) { first.push_back(n); },
                              [&](int n) { every.push_back(n); }, [&](int n) { started.push_back(n); });
    // The third callback receives the planned total while ShowFromUI is still running.
    EXPECT_EQ(started, (std::vector<int>{8}));  // before the first step
    auto go = engine::GameObject::Find("RewardEmit_0");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->transform()->parent(), root->lowPriorityLayer->transform());
    // First among its siblings, so the UI draws it behind the rest of the layer.
    EXPECT_EQ(go->transform()->GetSiblingIndex(), 0);
    auto emitter = go->GetComponent<RewardEmitter>();
    EXPECT_FALSE(emitter->m_editMode);
    // The emitter has its own generator; seeding it fixes the launch speeds, lives and angles
    // checked below.
    emitter->m_rand.Seed(11);
    for (int step = 1; step <= 8; ++step) {
        // The emitter is stepped directly instead of through the app, so each particle can be
        // examined right after its emission.
        emitter->Step(0.02f);
        EXPECT_EQ(emitter->particleCount, step);
        // The particle emitted in this step has moved once: its velocity gained a x dt.
        const auto& p = emitter->_particleList.back();
        EXPECT_EQ(p->explodedAcceleration.y, 1000);
        // Undoes the single step of acceleration to recover the launch velocity: 1000 x 0.02 = 20
        // is taken off y.
        const float vx = p->explodedVectority.x, vy = p->explodedVectority.y - 1000 * 0.02f;
        const float speed = std::hypot(vx, vy);
        EXPECT_TRUE(speed >= 799.9f && speed <= 1500.1f) << speed;
        EXPECT_TRUE(p->explodedLife >= 0.15f && p->explodedLife <= 0.25f);
        // 57.29578 turns radians into degrees. atan2 answers between -180 and 180, so launch
        // angles above 180 come out negative: 270 degrees reads as -90. This is why the check
        // accepts two separate ranges.
        const float angle = std::atan2(vy, vx) * 57.29578f;
        EXPECT_TRUE(angle >= 134.9f || angle <= 0) << angle;  // 135 to 360 degrees
    }
    EXPECT_GT(RunOut(600), 0);
    // Reached only if the emitter outlived the 600 frames: it reports the state of each particle
    // still in flight.
    if (auto left = engine::GameObject::Find("RewardEmit_0")) {
        auto e = left->GetComponent<RewardEmitter>();
        for (const auto& p : e->_particleList)
            ADD_FAILURE() << p->isExplodedFinish << " " << p->isFinish << " at " << p->position.x << "," << p->position.y
                          << " to " << p->endPosition.x << "," << p->endPosition.y << " life " << p->backedLife << " age "
                          << p->backedAge << " count " << e->particleCount << "/" << e->m_particleTotalCount;
    }
    EXPECT_EQ(every.size(), 8u);
    // The first callback depends on a particle's place in the list when it arrives, so the number
    // of its calls is not fixed here.
    EXPECT_FALSE(first.empty());
    // The counter goes back to 0 when the last emitter has ended.
    EXPECT_EQ(RewardEmitter::_s_rewardEmitterId, 0);
    RewardEmitter::ShowFromUI(tmpl, nullptr, camera, {0, 0, 0}, {0, 0, 0}, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(engine::GameObject::Find("RewardEmit_0"));  // the number starts again at 0
    // The one record belongs to the emitter just shown.
    EXPECT_EQ(Orv::PoolManager::Instance()->InUseCount(), 1u);  // destroyed copies leave no records
}

TEST_F(RewardEmitterTest, TheAgePassCallsBackForEachArrivalAndAFailureEndsTheStep) {
    // Spawn makes an emitter without the checks and the launch of Show, so the test can fill its
    // lists by hand.
    auto emitter = RewardEmitter::Spawn(tmpl);
    emitter->m_particleTotalCount = 3;
    emitter->particleCount = 3;  // nothing more to emit
    std::vector<int> first, every;
    bool fail = true;
    emitter->luaCallback1 = [&](int n) { first.push_back(n); };
    emitter->luaCallback2 = [&](int n) {
        every.push_back(n);
        if (fail) {
            fail = false;
            throw std::runtime_error("script error");
        }
    };
    // The particles are marked as finished in advance, so the next step treats them all as
    // arrivals without moving them.
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_shared<RewardParticle>();
        p->isExplodedFinish = true;
        p->isFinish = true;
        emitter->_particleList.push_back(p);
    }
    // The exception leaves Step in the middle of the pass; the two particles behind the failing
    // one are untouched and wait for the next step.
    EXPECT_THROW(emitter->Step(0.02f), std::runtime_error);
    // A particle leaves the list before its callback runs. Otherwise the failing arrival would be
    // reported again in the next step.
    EXPECT_EQ(emitter->_particleList.size(), 2u);  // the first one already gone
    emitter->Step(0.02f);
    // Each arrival at index 0 calls f1, so twice in that second step; the counts are those in
    // flight when each step began.
    EXPECT_EQ(first, (std::vector<int>{3, 2, 2}));
    EXPECT_EQ(every, (std::vector<int>{3, 2, 2}));
    // All three were recycled, including the one whose callback threw.
    EXPECT_EQ(emitter->_recycleList.size(), 3u);
    EXPECT_TRUE(emitter->_particleList.empty());
}

TEST_F(RewardEmitterTest, CollectTimesAndTotalsFollowTheirEdgeCases) {
    // The time t solves v t + a t² / 2 = d. For 1000, 500, 1000 that is (sqrt(1000² + 2 x 1000 x
    // 500) - 1000) / 1000 = 0.41421. With no acceleration it is d / v = 0.5, and with no speed
    // either, or no distance, it is 0 instead of a division by zero.
    struct Case {
        float a, d, v, expected;
    } cases[] = {{1000, 500, 1000, 0.41421f}, {0, 500, 1000, 0.5f}, {0, 500, 0, 0}, {800, 0, 0, 0}};
    for (const Case& c : cases) EXPECT_NEAR(RewardEmitter::CollectTime(c.a, c.d, c.v), c.expected, 1e-4) << c.a << " " << c.v;

    auto e = tmpl->GetComponent<RewardEmitter>();
    // Both bounds are negative, and the total comes out as 0, not as a negative count.
    e->m_particleMinCount = -3;
    e->m_particleMaxCount = -1;
    std::vector<int> started;
    RewardEmitter::ShowFromUI(tmpl, nullptr, camera, {0, 0, 0}, {0, 0, 0}, nullptr, nullptr, nullptr,
                              [&](int n) { started.push_back(n); });
    EXPECT_EQ(started, (std::vector<int>{0}));
    // With nothing to emit and nothing in flight, the emitter is finished as soon as it is
    // stepped.
    EXPECT_EQ(RunOut(3), 1);  // ends at its first step
}

TEST_F(RewardEmitterTest, AParticleCollectsIntoTheTargetAndIsPlacedWhenItsTimeIsOver) {
    auto emitter = RewardEmitter::Spawn(tmpl);
    emitter->m_editMode = false;
    // The total equals the count already emitted, so the hand-made particle stays the only one.
    emitter->m_particleTotalCount = 1;
    emitter->particleCount = 1;
    auto p = std::make_shared<RewardParticle>();
    p->isExplodedFinish = true;
    p->endPosition = {100, 0, 0};
    p->backVelocity = {-1000, 0, 0};  // flying away: it overshoots its planned time
    // Three steps of 0.02 s add up to 0.06 s, just past this life. The velocity never brings the
    // particle to its target, so only the elapsed time can finish it.
    p->backedLife = 0.05f;
    emitter->_particleList.push_back(p);
    emitter->Step(0.02f);
    emitter->Step(0.02f);
    emitter->Step(0.02f);
    EXPECT_TRUE(p->isFinish);
    // Finishing and arriving are separate steps: the particle stays in the list for one more step
    // after it is marked.
    EXPECT_EQ(emitter->_particleList.size(), 1u);
    emitter->Step(0.02f);  // placed on the target, it arrives at the next step
    EXPECT_TRUE(emitter->_particleList.empty());
}

TEST_F(RewardEmitterTest, ShowRefusesWhatItNeedsAndLeavesNoEmitter) {
    struct Case {
        const char* what;
        std::function<void()> show;
    } cases[] = {
        {"template", [&] { RewardEmitter::Show(nullptr, camera, camera, {}, {}, nullptr, nullptr, nullptr, nullptr); }},
        {"world camera", [&] { RewardEmitter::Show(tmpl, nullptr, camera, {}, {}, nullptr, nullptr, nullptr, nullptr); }},
        {"UI camera", [&] { RewardEmitter::ShowFromUI(tmpl, camera, nullptr, {}, {}, nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.show(), std::invalid_argument) << c.what;
        EXPECT_FALSE(engine::GameObject::Find("RewardEmit_0")) << c.what;
    }
    // Destroyed immediately because the next line looks for the canvas in the same frame.
    engine::Object::DestroyImmediate(engine::GameObject::Find("2dUICanvas"));
    EXPECT_THROW(RewardEmitter::Show(tmpl, camera, camera, {}, {}, nullptr, nullptr, nullptr, nullptr), std::invalid_argument);
    // Refused calls use up no emitter number.
    EXPECT_EQ(RewardEmitter::_s_rewardEmitterId, 0);
}

TEST_F(RewardEmitterTest, ScriptsReachTheFlyOutByNameAndCountArrivals) {
    Set("tmpl", tmpl);
    testsupport::LogCapture logs;
    // Asking for an operation that does not exist raises an error at the lookup, before anything
    // is called.
    app->Run(R"(
        arrivals, started = 0, nil
        local show = Bridge.Reflection.GetStaticMethod("RewardEmitter", "ShowFromUI")
        local cam = UIRoot2d.GetInstance() and nil
        local ok, err = pcall(Bridge.Reflection.GetStaticMethod, "RewardEmitter", "Hide")
        assert(not ok and string.find(err, "no static operation RewardEmitter.Hide", 1, true), err)
        uiCam = Engine.Camera.main
    )");
    Set("cam", camera);
    // The arrival callback fails on its first call only, after it has counted, so the total still
    // shows whether the remaining particles arrived. The last call has no template, and the
    // refusal reaches Lua as an error that pcall can catch.
    app->Run(R"(
        local show = Bridge.Reflection.GetStaticMethod("RewardEmitter", "ShowFromUI")
        show(tmpl, nil, cam, Vector3.New(0, 0, 0), Vector3.New(10, 10, 0), nil, nil,
             function(n) arrivals = arrivals + 1; if arrivals == 1 then error("counter broke") end end,
             function(n) started = n end)
        local ok = pcall(show, nil, nil, cam, Vector3.New(0, 0, 0), Vector3.New(0, 0, 0), nil, nil, nil, nil)
        assert(not ok)
    )");
    // The start callback has already run inside `show`, before any frame.
    EXPECT_EQ(app->Eval<int>("started"), 8);
    RunOut(600);
    EXPECT_EQ(app->Eval<int>("arrivals"), 8);  // the failing call ended one step, not the effect
    EXPECT_TRUE(logs.Contains("counter broke"));
}

TEST_F(RewardEmitterTest, UIFollowKeepsTheElementOverItsTarget) {
    auto mainObject = engine::GameObject::Create("Main");
    mainObject->tag = "MainCamera";
    auto main = mainObject->AddComponent<engine::Camera>();
    main->orthographic = true;
    mainObject->transform()->SetPosition({0, 0, -10});
    auto overlay = engine::GameObject::Create("Overlay", true)->AddComponent<engine::Canvas>();
    auto element = engine::CreateChild(overlay->gameObject(), "Marker", true);
    auto follow = element->AddComponent<UIFollow>();
    auto target = engine::GameObject::Create("Target")->transform();
    target->SetPosition({1, 2, 0});
    app->Step();
    // Without a target the component leaves its fields alone and does not fail.
    EXPECT_EQ(follow->mousePos, (engine::Vector3{0, 0, 0}));  // no target yet: nothing
    follow->target = target;
    follow->canvas = overlay;
    app->Step();
    // The same projection is worked out here independently. On an overlay canvas world units are
    // screen pixels, so the element's position can be compared with it directly.
    const engine::Vector3 screen = main->WorldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(element->transform()->position().x, screen.x, 1e-3);
    EXPECT_NEAR(element->transform()->position().y, screen.y, 1e-3);
}
