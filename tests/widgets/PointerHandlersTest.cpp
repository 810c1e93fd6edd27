// Collider mouse events for scripts, ray hits under the pointer, press scaling of buttons, the
// polygon hit area, the listener of every pointer event, the alpha hit area and the raycast
// switches, driven by injected touches over an orthographic main camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"
#include "tween/Tween.h"
#include "widgets/MonuseEvent.h"
#include "widgets/PointerHandlers.h"
#include "widgets/RayCastHitControl.h"

using engine::GameObject;
using engine::Input;
using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;
using engine::ui::UIInput;

namespace {

// An orthographic main camera 10 units behind z = 0 with 5 units of half height on a 1000 x 500
// screen: 50 pixels a unit, world (0, 0) at the screen's centre (500, 250).
std::shared_ptr<engine::Camera> MainCamera() {
    engine::Screen::SetResolution(1000, 500);
    auto go = GameObject::Create("cam");
    go->tag = "MainCamera";
    go->transform()->SetPosition({0, 0, -10});
    auto cam = go->AddComponent<engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    return cam;
}

// A box at world x (screen x = 500 + 50 x).
std::shared_ptr<GameObject> Box(const std::string& name, float x) {
    auto go = GameObject::Create(name);
    go->transform()->SetPosition({x, 0, 0});
    go->AddComponent<engine::BoxCollider>();
    return go;
}

std::shared_ptr<GameObject> Panel(const std::string& name, const Vector2& centre, const Vector2& size = {100, 100}) {
    auto go = GameObject::Create(name, true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(centre);
    go->AddComponent<engine::ui::Image>();
    return go;
}

class PointerHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject::Create("Events")->AddComponent<engine::EventSystem>();
        camera = MainCamera();
    }
    testsupport::FrameDriver frames;
    std::shared_ptr<engine::Camera> camera;
    std::vector<std::string> log;
};

// Keeps the UI's record of a finger over a panel while the frame's behaviours run (made before
// the component under test, so its update comes first): the first touch counts as over UI even
// in the frame it ends.
class HoldOverUI : public engine::Behaviour {
public:
    std::shared_ptr<GameObject> panel;
    bool on = false;

protected:
    void Update() override {
        if (on) UIInput::Move(panel, {500, 250}, 0);
    }
};

}  // namespace

TEST_F(PointerHandlers, MonuseEventRaisesTheColliderEventsAndArmsClicksOnlyWithOnDown) {
    struct Case {
        const char* name;
        bool withDown;
        bool leaveBetween;  // the finger slides off the collider before it lifts
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"only OnClick set", false, false, {"enter", "up"}},
        {"OnDown and OnClick", true, false, {"enter", "down", "up", "click"}},
        {"leaving cancels the click", true, true, {"enter", "down", "exit", "up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto box = Box("Box", 0);
        auto events = box->AddComponent<MonuseEvent>();
        events->parm = "p";
        auto note = [this](const char* what) {
            return MonuseEvent::MonuseDelegate::FromFunction(
                [this, what](std::shared_ptr<MonuseEvent> self, std::optional<std::string> parm) {
                    EXPECT_EQ(parm, std::optional<std::string>("p"));
                    EXPECT_TRUE(self != nullptr);
                    log.push_back(what);
                });
        };
        events->OnEnter = note("enter");
        events->OnExit = note("exit");
        events->OnUp = note("up");
        events->OnClick = note("click");
        if (c.withDown) events->OnDown = note("down");
        Input::TouchDown(0, {500, 250});
        frames.Step();
        if (c.leaveBetween) {
            Input::TouchMove(0, {900, 250});
            frames.Step();
        }
        Input::TouchUp(0, c.leaveBetween ? Vector2{900, 250} : Vector2{500, 250});
        frames.Steps(2);
        EXPECT_FALSE(events->clickArmed());
        // The lifted finger leaves the collider in the next frame; exits are not part of the
        // cases' lists unless the finger slid off.
        if (!c.leaveBetween && !log.empty() && log.back() == "exit") log.pop_back();
        EXPECT_EQ(log, c.log);
        engine::Object::DestroyImmediate(box);
    }
}

TEST_F(PointerHandlers, MonuseEventIsSilentWhileTheFirstTouchIsOverUI) {
    auto box = Box("Box", 0);
    auto events = box->AddComponent<MonuseEvent>();
    int raised = 0;
    auto count = MonuseEvent::MonuseDelegate::FromFunction([&](std::shared_ptr<MonuseEvent>, std::optional<std::string>) { ++raised; });
    events->OnEnter = count;
    events->OnOver = count;
    events->OnDown = count;
    auto panel = Panel("Cover", {500, 250});
    Input::TouchDown(0, {500, 250});
    frames.Step();
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(events->clickArmed());
    // Told not to check, the same touch raises the over event.
    events->checkPointerOverGameObject = false;
    frames.Step();
    EXPECT_EQ(raised, 1);
    Input::TouchUp(0, {500, 250});
    frames.Steps(2);
}

TEST_F(PointerHandlers, RayCastHitControlReportsDownUpAndStillClicks) {
    auto a = Box("A", -2), b = Box("B", 2);  // screen x 400 and 600
    auto shield = GameObject::Create("Shield")->AddComponent<HoldOverUI>();
    shield->panel = Panel("Cover", {500, 450}, {10, 10});
    auto control = GameObject::Create("Hits")->AddComponent<RayCastHitControl>();
    auto note = [this](const char* what) {
        return RayCastHitControl::HitDelegate::FromFunction(
            [this, what](std::shared_ptr<GameObject> go) { log.push_back(std::string(what) + ":" + go->GetName()); });
    };
    control->OnDownHit = note("down");
    control->OnUpHit = note("up");
    control->OnClickHit = note("click");
    struct Case {
        const char* name;
        float pressX, moveX, releaseX;  // moveX < 0: no move
        bool releaseOverUI;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"without a camera nothing", 400, -1, 400, false, {}},
        {"a still press and release", 400, -1, 400, false, {"down:A", "up:A", "click:A"}},
        {"a moving touch does not click", 400, 410, 410, false, {"down:A", "up:A"}},
        {"from A to B", 400, 600, 600, false, {"down:A", "up:B"}},
        // The release over UI is skipped with its bookkeeping...
        {"a moved press released over UI", 400, 410, 410, true, {"down:A"}},
        // ...and the next press starts afresh: its still release clicks.
        {"the next still press clicks", 400, -1, 400, false, {"down:A", "up:A", "click:A"}},
        {"a press released over UI", 400, -1, 400, true, {"down:A"}},
        // A press on nothing forgets the object of the press skipped before.
        {"a press on nothing, released on A", 200, -1, 400, false, {"up:A"}},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        control->Camera = first ? nullptr : camera;
        first = false;
        Input::TouchDown(0, {c.pressX, 250});
        frames.Step();
        if (c.moveX >= 0) {
            Input::TouchMove(0, {c.moveX, 250});
            frames.Step();
        }
        shield->on = c.releaseOverUI;
        Input::TouchUp(0, {c.releaseX, 250});
        frames.Step();
        shield->on = false;
        frames.Step();
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(PointerHandlers, ButtonPointerScaleScalesAnInteractableButtonAndNeedsOne) {
    auto go = Panel("Btn", {100, 100});
    auto button = go->AddComponent<engine::ui::Button>();
    auto scale = go->AddComponent<ButtonPointerScale>();
    scale->scaleTime = 0.1f;
    frames.Step(0.02f);  // starts: the rest scale is (1, 1, 1)
    UIInput::Press(go, {100, 100});
    frames.Steps(10, 0.02f);
    EXPECT_NEAR(go->transform()->localScale().x, 1.1f, 1e-4);
    // Released, it goes back to its rest scale.
    UIInput::Release(go, {100, 100});
    frames.Steps(10, 0.02f);
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-4);
    button->SetInteractable(false);
    UIInput::Press(go, {100, 100});
    frames.Steps(10, 0.02f);
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-4);
    UIInput::Release(go, {100, 100});

    testsupport::LogCapture logs;
    auto lone = Panel("Lone", {300, 100});
    lone->AddComponent<ButtonPointerScale>();
    frames.Step(0.02f);
    EXPECT_TRUE(logs.Contains("ButtonPointerScale on 'Lone' has no Button"));
    UIInput::Press(lone, {300, 100});
    frames.Steps(10, 0.02f);
    EXPECT_NEAR(lone->transform()->localScale().x, 1.0f, 1e-4);
    UIInput::Release(lone, {300, 100});
}

TEST_F(PointerHandlers, ANonRectangularImageIsHitOnlyInsideItsPolygonAndDrawsNothing) {
    auto go = GameObject::Create("Tri", true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    rt->sizeDelta = {100, 100};
    rt->SetAnchoredPosition({200, 200});
    auto image = go->AddComponent<NonRectangularButtonImage>();
    // Without its collider nothing hits it.
    EXPECT_EQ(UIInput::RaycastAt({200, 200}), nullptr);
    auto polygon = go->AddComponent<engine::PolygonCollider2D>();
    // A triangle over the lower-left half of the rectangle (local coordinates about its centre).
    polygon->points = {{-50, -50}, {50, -50}, {-50, 50}};
    struct Case {
        Vector2 at;
        bool hit;
    };
    const Case cases[] = {{{170, 170}, true}, {{230, 230}, false}, {{199, 199}, true}, {{235, 160}, true}, {{240, 240}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(UIInput::RaycastAt(c.at) == go, c.hit);
    }
    image->Rebuild();
    EXPECT_TRUE(image->mesh().empty());
}

TEST_F(PointerHandlers, EventListenerCallsItsOwnCallbacksInPlaceOfTheTriggersEntries) {
    auto go = Panel("Listen", {100, 100});
    auto listener = EventListener::Get(go);
    EXPECT_EQ(EventListener::Get(go), listener);
    EXPECT_EQ(EventListener::Get(nullptr), nullptr);
    int entries = 0;
    listener->triggers.push_back({engine::ui::EventTriggerType::PointerClick, [&](const engine::ui::PointerEventPtr&) { ++entries; }});
    listener->triggers.push_back({engine::ui::EventTriggerType::Drop, [&](const engine::ui::PointerEventPtr&) { ++entries; }});
    auto note = [this](const char* what) {
        return EventListener::VoidDelegate::FromFunction(
            [this, what](std::shared_ptr<GameObject> g, std::shared_ptr<engine::PointerEventData> e) {
                log.push_back(std::string(what) + (g && e ? "" : "?"));
            });
    };
    listener->onEnter = note("enter");
    listener->onDown = note("down");
    listener->onUp = note("up");
    listener->onClick = note("click");
    listener->onExit = note("exit");
    listener->onDragBegin = note("begin");
    listener->onDrag = note("drag");
    listener->onDragEnd = note("end");
    UIInput::PressAt({100, 100});
    UIInput::ReleaseAt({100, 100});
    UIInput::PressAt({100, 100});
    UIInput::MoveAt({130, 100});
    UIInput::ReleaseAt({130, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "up", "click", "exit", "enter", "down", "begin", "drag",
                                             "up", "click", "end", "exit"}));
    // The click entry is replaced by onClick; the drop entry (an event the listener leaves to
    // its base) still runs.
    EXPECT_EQ(entries, 0);
    listener->OnDrop(nullptr);
    EXPECT_EQ(entries, 1);
}

TEST_F(PointerHandlers, PolygonClickSetsItsImagesAlphaThresholdAndRaycastSwitchesKeepButtons) {
    testsupport::LogCapture logs;
    auto go = Panel("Shape", {100, 100});
    go->AddComponent<Orv::UIPolygonClick>();
    auto bare = GameObject::Create("Bare");
    bare->AddComponent<Orv::UIPolygonClick>();
    frames.Step();
    EXPECT_FLOAT_EQ(go->GetComponent<engine::ui::Image>()->alphaHitTestMinimumThreshold, 0.1f);
    EXPECT_TRUE(logs.Contains("UIPolygonClick on 'Bare' has no Image"));
    UIInput::Click(go);
    EXPECT_TRUE(logs.Contains("Shape"));

    auto withButton = Panel("WithButton", {300, 100});
    withButton->AddComponent<engine::ui::Button>();
    RaycastTargetManager::RaycastTargetAllCallOff(true);
    EXPECT_FALSE(go->GetComponent<engine::ui::Image>()->raycastTarget);
    EXPECT_TRUE(withButton->GetComponent<engine::ui::Image>()->raycastTarget);
    RaycastTargetManager::RaycastTargetAllCallOff(false);
    EXPECT_FALSE(withButton->GetComponent<engine::ui::Image>()->raycastTarget);
    RaycastTargetManager::RaycastTargetAllCallOn();
    EXPECT_TRUE(go->GetComponent<engine::ui::Image>()->raycastTarget);
    EXPECT_TRUE(withButton->GetComponent<engine::ui::Image>()->raycastTarget);
}
