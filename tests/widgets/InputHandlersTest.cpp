// The input handlers driven through the UI dispatcher and the frame driver: long-press handler
// fields, click versus long press, clicks handed on to the objects below, drags with a copy,
// drops, the back key and drag positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInput.h"
#include "widgets/AccelerationUI.h"
#include "widgets/Drag.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"
#include "widgets/UILongTouch.h"

using namespace Orv;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using engine::ui::PointerEventPtr;
using engine::ui::UIInput;

namespace {

// Shared by the callbacks and probes of the tests below, so that one list shows the order in which
// different objects were called.
std::vector<std::string> g_log;

// The image gives the pointer something to hit. The parent is set before the position because an
// anchored position is relative to the parent.
std::shared_ptr<GameObject> Panel(const std::string& name, const Vector2& centre, const Vector2& size = {100, 100},
                                  const std::shared_ptr<GameObject>& parent = nullptr) {
    auto go = GameObject::Create(name, true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    if (parent) rt->SetParent(parent->transform(), false);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(centre);
    go->AddComponent<engine::ui::Image>();
    return go;
}

// Takes clicks and notes them.
class ClickProbe : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    // The object's name in the entry tells which of several stacked probes took the click.
    void OnPointerClick(const PointerEventPtr&) override { g_log.push_back("click:" + gameObject()->GetName()); }
};

// Notes the same three moments as the handler fields do, under another prefix, so the log shows
// which of the two ran first. The number passed to the exit is how many repeats were raised.
class Longer : public UILongTouchDelegate {
public:
    void OnLongClickExectute(const std::shared_ptr<GameObject>&) override { g_log.push_back("delegate repeat"); }
    void OnLongClickEnter(const std::shared_ptr<GameObject>&) override { g_log.push_back("delegate enter"); }
    void OnLongClickExit(const std::shared_ptr<GameObject>&, int32_t n) override {
        g_log.push_back("delegate exit " + std::to_string(n));
    }
};

class Handlers : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a global and outlives a test, so entries of the one before would otherwise be
        // compared too.
        g_log.clear();
        GameObject::Create("Events")->AddComponent<engine::EventSystem>();
    }
    testsupport::FrameDriver frames;
};

}  // namespace

TEST_F(Handlers, LongTouchHandlerFieldsRunBeforeTheReceiver) {
    auto touch = GameObject::Create("Hold", true)->AddComponent<UILongTouch>();
    touch->SetDelegate(std::make_shared<Longer>());
    touch->onLongClickEnterHandler = engine::EventAction<GameObject>::FromFunction(
        [](std::shared_ptr<GameObject> go) { g_log.push_back("handler enter " + go->GetName()); });
    touch->onLongClickExectuteHandler =
        engine::EventAction<GameObject>::FromFunction([](std::shared_ptr<GameObject>) { g_log.push_back("handler repeat"); });
    touch->onLongClickExitHandler = engine::EventActionGameObjectInt::FromFunction(
        [](std::shared_ptr<GameObject>, int32_t n) { g_log.push_back("handler exit " + std::to_string(n)); });
    // Called directly with null event data instead of through the dispatcher, so the component
    // must not depend on the record.
    touch->OnPointerDown(nullptr);
    frames.Steps(13, 0.1f);  // enter at 0.5 s, the first repeat at 1.2 s
    touch->OnPointerUp(nullptr);
    // The release has already ended the press. Leaving the object afterwards must not raise a
    // second exit, and the log holds just one pair of them.
    touch->OnPointerExit(nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"handler enter Hold", "delegate enter", "handler repeat", "delegate repeat",
                                               "handler exit 1", "delegate exit 1"}));
}

TEST_F(Handlers, LongPressOrClickCountsLongPressFramesAndDropsTheClickThatEndsOne) {
    struct Case {
        const char* name;
        float dt;
        int frames;
        float threshold;
        // A range because sums of 1/60 s are not exact. In the last case 0.1 s is six frames, so
        // frames 7 to 30 are past the threshold, which makes 24; the lower bound allows for one
        // frame less.
        int minLong, maxLong;  // frames raising the long press
        bool clicked;
    };
    const Case cases[] = {
        // 2 x 0.125 s is exactly the threshold: not longer than it.
        {"exactly the threshold", 0.125f, 2, 0.25f, 0, 0, true},
        {"one frame past it", 0.125f, 3, 0.25f, 1, 1, false},
        {"half a second at 60 fps", 1.0f / 60, 30, 0.1f, 23, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        auto trigger = GameObject::Create("Trigger", true)->AddComponent<LongPressOrClickEventTrigger>();
        trigger->durationThreshold = c.threshold;
        int longFrames = 0, exits = 0, clicks = 0, engineEvents = 0;
        // Despite its name this delegate is raised on each frame past the threshold, so the
        // counter holds frames, not presses.
        trigger->OnLongPressBegin = LongPressOrClickEventTrigger::OnLongPressDelegate::FromFunction([&] { ++longFrames; });
        trigger->OnLongPressExit = LongPressOrClickEventTrigger::OnLongPressExitDelegate::FromFunction([&] { ++exits; });
        trigger->OnClick = LongPressOrClickEventTrigger::OnClickDelegate::FromFunction([&] { ++clicks; });
        // The trigger reports through two channels: the delegates above and these engine events,
        // whose names differ only in the case of the first letter. Both events share a counter
        // because a press must end in exactly one of them.
        trigger->onLongPressExit->AddListener(std::function<void()>([&] { ++engineEvents; }));
        trigger->onClick->AddListener(std::function<void()>([&] { ++engineEvents; }));
        // This frame passes before the press and so does not count toward its length.
        frames.Step(c.dt);
        trigger->OnPointerDown(nullptr);
        frames.Steps(c.frames, c.dt);
        // The dispatcher's order: up, click, exit.
        trigger->OnPointerUp(nullptr);
        // The click arrives after the release, so the trigger has to remember beyond OnPointerUp
        // that the press was a long one, or it would report a click as well.
        trigger->OnPointerClick(nullptr);
        trigger->OnPointerExit(nullptr);
        frames.Steps(5, c.dt);  // nothing more once released
        EXPECT_GE(longFrames, c.minLong);
        EXPECT_LE(longFrames, c.maxLong);
        // One exit at most, although both the release and the pointer's leaving come after the
        // long press.
        EXPECT_EQ(exits, longFrames > 0 ? 1 : 0);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        EXPECT_EQ(engineEvents, 1);  // the exit's or the click's engine event
        engine::Object::DestroyImmediate(trigger->gameObject());
    }
}

TEST_F(Handlers, AClickIsHandedOnToTheObjectsBelowOnceEach) {
    struct Case {
        const char* name;
        // False stops at the first object below that takes clicks; true goes on through all of
        // them.
        bool passAll;
        bool backHandler;  // the object right below hands clicks on too
        std::vector<std::string> log;
    };
    // In the last case Below passes the click on while it is itself being handed one, and Top lies
    // under the same point. Without a guard against re-entry the two would send the click back and
    // forth; the expected log has each of them once.
    const Case cases[] = {
        {"first receiver only", false, false, {"top", "click:Below"}},
        {"every receiver, skipping the plain image", true, false, {"top", "click:Below", "click:Bottom"}},
        {"two handlers handing on to each other", true, true, {"top", "below", "click:Bottom"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        // Later siblings draw on top: Bottom, Plain, Below, Top.
        auto bottom = Panel("Bottom", {200, 200});
        bottom->AddComponent<ClickProbe>();
        // It has an image, so the pointer hits it, but nothing on it takes clicks. Lying between
        // Below and Bottom, it shows that the passing goes on beyond such an object.
        auto plain = Panel("Plain", {200, 200});
        auto below = Panel("Below", {200, 200});
        auto top = Panel("Top", {200, 200});
        auto handler = top->AddComponent<UIClickHandler>();
        handler->enableEventPass = true;
        handler->EnablePassAll = c.passAll;
        handler->OnUIClick = UIClickHandler::OnUIClickDelegate::FromFunction(
            [](std::shared_ptr<engine::PointerEventData>) { g_log.push_back("top"); });
        if (c.backHandler) {
            auto back = below->AddComponent<UIClickHandler>();
            back->enableEventPass = true;
            back->EnablePassAll = true;
            back->OnUIClick = UIClickHandler::OnUIClickDelegate::FromFunction(
                [](std::shared_ptr<engine::PointerEventData>) { g_log.push_back("below"); });
        } else {
            below->AddComponent<ClickProbe>();
        }
        // Aimed at a point and not at an object, so the drawing order decides that Top is hit
        // first.
        UIInput::PressAt({200, 200});
        UIInput::ReleaseAt({200, 200});
        EXPECT_EQ(g_log, c.log);
        // Every case stacks its panels at the same point; panels left over would receive the next
        // case's click too.
        for (auto& go : {bottom, plain, below, top}) engine::Object::DestroyImmediate(go);
    }
}

TEST_F(Handlers, ADragCopyFollowsThePointerAndDropsReportTheDraggedObject) {
    auto container = Panel("Container", {0, 0}, {1000, 1000});
    // The container is large enough to lie under the other panels and is there to hold the copy,
    // so its own image must not be a hit for the pointer.
    container->GetComponent<engine::ui::Image>()->raycastTarget = false;
    auto tmpl = GameObject::Create("Ghost", true);
    tmpl->AddComponent<engine::ui::Image>();
    engine::MarkTemplate(tmpl);
    auto source = Panel("Source", {100, 100});
    auto dragable = source->AddComponent<UIDragable>();
    dragable->copyPrefab = tmpl;
    dragable->container = container->transform();
    std::vector<std::shared_ptr<GameObject>> begun, ended;
    dragable->beginHandler = UIDragable::VoidDelegate::FromFunction([&](std::shared_ptr<GameObject> c) { begun.push_back(c); });
    dragable->endHandler = UIDragable::VoidDelegate::FromFunction([&](std::shared_ptr<GameObject> c) { ended.push_back(c); });
    auto target = Panel("Target", {400, 100});
    auto drop = target->AddComponent<UIDropable>();
    // Builds a handler that writes its label and the name of the object it was given, or nil for
    // none.
    auto note = [](const char* what) {
        return UIDropable::VoidDelegate::FromFunction(
            [what](std::shared_ptr<GameObject> go) { g_log.push_back(std::string(what) + ":" + (go ? go->GetName() : "nil")); });
    };
    drop->enterHandler = note("enter");
    drop->exitHandler = note("exit");
    drop->dropHandler = note("drop");

    // A pointer passing over the target without a drag: nothing.
    UIInput::MoveAt({400, 100}, 3);
    UIInput::MoveAt({700, 700}, 3);
    EXPECT_TRUE(g_log.empty());

    UIInput::PressAt({100, 100});
    UIInput::MoveAt({150, 100});
    // The press alone makes no copy; the first move starts the drag, and the begin handler
    // receives the copy, not the source.
    ASSERT_EQ(begun.size(), 1u);
    auto copy = begun[0];
    EXPECT_EQ(copy, dragable->copy());
    EXPECT_EQ(copy->transform()->parent(), container->transform());
    // The copy has an image and stays under the pointer, so if it blocked raycasts it would be hit
    // in place of the target.
    EXPECT_FALSE(copy->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_NEAR(copy->transform()->position().x, 150, 1e-3);
    // The copy lets the pointer through: the target under it receives the enter and the drop.
    UIInput::MoveAt({400, 120});
    EXPECT_NEAR(copy->transform()->position().y, 120, 1e-3);
    UIInput::ReleaseAt({400, 120});
    // The target is told of Source, the object being dragged, and not of the copy that is seen
    // moving. A drop over the target raises no exit before it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter:Source", "drop:Source"}));
    EXPECT_EQ(ended, (std::vector<std::shared_ptr<GameObject>>{copy}));

    // Without a template a drag makes no copy and raises nothing.
    dragable->copyPrefab = nullptr;
    UIInput::PressAt({100, 100});
    UIInput::MoveAt({150, 100});
    UIInput::ReleaseAt({150, 100});
    EXPECT_EQ(begun.size(), 1u);
    EXPECT_EQ(ended.size(), 2u);  // the end still reports the last copy, which is alive
}

TEST_F(Handlers, TheBackKeyIsReportedOnceInTheFrameItWentDown) {
    auto keys = GameObject::Create("Keys")->AddComponent<UIKeyHandler>();
    int backs = 0;
    keys->OnUIKeyEscapeCallback = UIKeyHandler::OnUIKeyEscape::FromFunction([&] { ++backs; });
    // Another key first, to show that not just any key press is reported as back.
    engine::Input::KeyDown(engine::KeyCode::Return);
    frames.Step();
    EXPECT_EQ(backs, 0);
    engine::Input::KeyDown(engine::KeyCode::Escape);
    // Escape is never released here, so it stays down through all three frames; only the first may
    // count.
    frames.Steps(3);
    EXPECT_EQ(backs, 1);
}

TEST_F(Handlers, DragAndDragHandlerReportPositionsAndRecords) {
    auto go = Panel("Knob", {100, 100});
    auto drag = go->AddComponent<Drag>();
    auto handler = go->AddComponent<UIDragHandler>();
    // Returns a callback that logs its label with the coordinates cut to whole numbers, which
    // keeps float formatting out of the comparison.
    auto at = [](const char* what) {
        return [what](float x, float y) {
            g_log.push_back(std::string(what) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        };
    };
    drag->OnDragBegin = Drag::OnDragBeginDelegate::FromFunction(at("begin"));
    drag->OnDraging = Drag::OnDragingDelegate::FromFunction(at("drag"));
    drag->OnDragEnd = Drag::OnDragEndDelegate::FromFunction(at("end"));
    drag->OnClick = Drag::OnClickDelegate::FromFunction(at("click"));
    int records = 0;
    handler->OnUIDrag = UIDragHandler::OnUIDragDelegate::FromFunction([&](std::shared_ptr<engine::PointerEventData> e) {
        // Counts only records that name the knob as the dragged object.
        if (e && e->pointerDrag == go) ++records;
    });
    UIInput::PressAt({100, 100});
    // The move that starts the drag is reported twice, as the begin and as a first drag at the
    // same point, 120,100.
    UIInput::MoveAt({120, 100});
    UIInput::MoveAt({130, 110});
    UIInput::ReleaseAt({130, 110});
    // A press and release without a move in between: it adds a click at the panel's centre, with
    // no begin or end.
    UIInput::Click(go);
    // The release on the object that took the press and the drag is a click too (the
    // dispatcher's rule), before the drag's end.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 120,100", "drag 120,100", "drag 130,110", "click 130,110",
                                               "end 130,110", "click 100,100"}));
    // One for each of the two moves; neither the begin, the end nor the clicks add a record.
    EXPECT_EQ(records, 2);
    drag->OnDrag(nullptr);  // a script passing nil: nothing
}

TEST_F(Handlers, TiltMovesTheElementWithinItsBoundsAndItDriftsBackToRest) {
    // Switched off beforehand, so the check after the first frame proves that the component turned
    // it on.
    engine::Input::gyro().enabled = false;
    auto go = Panel("Tilt", {100, 50});
    auto tilt = go->AddComponent<AccelerationUI>();
    frames.Step(0.02f);  // starts: rest position and gravity taken, gyroscope on
    EXPECT_TRUE(engine::Input::gyro().enabled);
    ASSERT_EQ(tilt->tsf, go->transform());
    EXPECT_EQ(tilt->initPos, (engine::Vector3{100, 50, 0}));
    // A gravity vector and the number of 0.02 s frames it is held. The last two steps use the same
    // vector, so the final 600 frames, 12 s, bring no change of tilt. The element moves on changes
    // of gravity, not on the tilt itself, which is why it can return to rest while the device is
    // still slanted.
    struct Step {
        engine::Vector3 gravity;
        int frames;
    };
    // Sharp tilts either way, then the device held still.
    const Step steps[] = {{{0.5f, 0.5f, -0.7f}, 1}, {{-0.5f, -0.5f, -0.7f}, 3}, {{0.4f, -0.9f, -0.1f}, 2},
                          {{0.4f, -0.9f, -0.1f}, 600}};
    float maxOff = 0;
    for (const auto& s : steps) {
        engine::Input::SetGravity(s.gravity);
        for (int i = 0; i < s.frames; ++i) {
            frames.Step(0.02f);
            const auto p = go->transform()->position();
            // Keeps the largest offset on either axis. The bounds alone would also hold for an
            // element that never moved, so this is checked after the loop.
            maxOff = std::max({maxOff, std::fabs(p.x - 100), std::fabs(p.y - 50)});
            // At most 30 units from rest on each axis, tested on every frame because an overshoot
            // in the middle would not show in the final position. The small extra allows for float
            // rounding.
            EXPECT_LE(std::fabs(p.x - 100), 30.0f + 1e-3f);
            EXPECT_LE(std::fabs(p.y - 50), 30.0f + 1e-3f);
        }
    }
    EXPECT_GT(maxOff, 1.0f);  // it did move
    const auto rest = go->transform()->position();
    EXPECT_NEAR(rest.x, 100, 0.01f);
    EXPECT_NEAR(rest.y, 50, 0.01f);
    // Off: a tilt moves nothing; back on: no jump from the tilt made while off.
    tilt->EnableGyro(false);
    // Far from the last vector: x goes from 0.4 to -1, a change that would visibly move the
    // element if it were on.
    engine::Input::SetGravity({-1, 0, 0});
    frames.Steps(3, 0.02f);
    EXPECT_NEAR(go->transform()->position().x, 100, 0.01f);
    // Switching on has to take the present gravity as the new reference. If the vector from before
    // the pause were kept, the next frame would see the whole change of 1.4 on x at once and push
    // the element off its rest position.
    tilt->EnableGyro(true);
    frames.Step(0.02f);
    EXPECT_NEAR(go->transform()->position().x, 100, 0.01f);
}
