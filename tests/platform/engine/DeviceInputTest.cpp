// The device input state: touches and their phases frame by frame, the mouse driven by the
// first touch, keys down for one frame, gravity, and injected touches reaching UI handlers
// under their pointer ids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace testsupport;

namespace {

// Lists the touches as finger:phase, for example "3:moved 5:began". The phase value indexes
// kNames, so the names must stay in the order of the TouchPhase enumerators.
std::string Phases() {
    std::string out;
    for (const auto& t : Input::touches()) {
        static const char* kNames[] = {"began", "moved", "still", "ended", "cancel"};
        if (!out.empty()) out += " ";
        out += std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)];
    }
    return out;
}

// Gives button 0 as three fixed places: down, held, up. A press and release inside one frame reads
// "D-U", as the button is no longer held when the frame is seen.
std::string Mouse() {
    std::string out;
    out += Input::GetMouseButtonDown(0) ? "D" : "-";
    out += Input::GetMouseButton(0) ? "H" : "-";
    out += Input::GetMouseButtonUp(0) ? "U" : "-";
    return out;
}

// Shared by all probes. The test clears it between frames, so each expectation covers the events
// of one frame only.
std::vector<std::string> g_log;

// Writes each event as what:object:pointer id, such as "down:Left:2". OnDrag writes nothing, so a
// drag shows up in the log by its beginning alone.
class Probe : public Behaviour,
              public ui::IPointerDownHandler,
              public ui::IPointerUpHandler,
              public ui::IPointerClickHandler,
              public ui::IBeginDragHandler,
              public ui::IDragHandler {
public:
    void Note(const char* what, const ui::PointerEventPtr& e) {
        g_log.push_back(std::string(what) + ":" + gameObject()->GetName() + ":" + std::to_string(e->pointerId));
    }
    void OnPointerDown(const ui::PointerEventPtr& e) override { Note("down", e); }
    void OnPointerUp(const ui::PointerEventPtr& e) override { Note("up", e); }
    void OnPointerClick(const ui::PointerEventPtr& e) override { Note("click", e); }
    void OnBeginDrag(const ui::PointerEventPtr& e) override { Note("begin", e); }
    void OnDrag(const ui::PointerEventPtr&) override {}
};

// The static cast is unchecked: it holds only because the object is created with true as second
// argument, which must give it a RectTransform.
std::shared_ptr<GameObject> Panel(const std::string& name, const Vector2& centre) {
    auto go = GameObject::Create(name, true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    rt->sizeDelta = {100, 100};
    rt->SetAnchoredPosition(centre);
    go->AddComponent<ui::Image>();
    go->AddComponent<Probe>();
    return go;
}

}  // namespace

TEST(DeviceInput, TouchPhasesAndTheMouseFollowTheInjectedFramesOneFrameLate) {
    FrameDriver frames;
    struct Frame {
        std::function<void()> inject;
        std::string phases;
        std::string mouse;
    };
    // Each row is injected, then one frame is stepped, then both strings are compared. The mouse
    // belongs to the first touch: when finger 3 lifts it reports up although finger 5 is still
    // down, and when finger 5 takes over it is held with no new down. A cancelled touch releases
    // the mouse like a lifted one.
    const Frame script[] = {
        {[] { Input::TouchDown(3, {10, 10}); }, "3:began", "DH-"},
        {[] {}, "3:still", "-H-"},
        {[] { Input::TouchMove(3, {15, 12}); Input::TouchDown(5, {90, 90}); }, "3:moved 5:began", "-H-"},
        {[] { Input::TouchUp(3, {16, 12}); }, "3:ended 5:still", "--U"},
        // The ended touch is gone; the other one is now the first, already held.
        {[] {}, "5:still", "-H-"},
        {[] { Input::TouchCancel(5); }, "5:cancel", "--U"},
        {[] {}, "", "---"},
        // Down and up within one frame: down and up in that frame.
        {[] { Input::TouchDown(1, {1, 2}); Input::TouchUp(1, {3, 4}); }, "1:ended", "D-U"},
        {[] {}, "", "---"},
    };
    int i = 0;
    for (const auto& f : script) {
        // The checks are the same lines for every row, so the frame number is what identifies a
        // failing one.
        SCOPED_TRACE(testing::Message() << "frame " << i++);
        f.inject();
        frames.Step();
        EXPECT_EQ(Phases(), f.phases);
        EXPECT_EQ(Input::touchCount(), static_cast<int>(Input::touches().size()));
        EXPECT_EQ(Mouse(), f.mouse);
    }
    // The mouse stays where the last first touch was.
    EXPECT_EQ(Input::mousePosition(), (Vector3{3, 4, 0}));
}

TEST(DeviceInput, DeltasAddUpWithinAFrameAndBadInjectionsAreIgnored) {
    FrameDriver frames;
    Input::TouchDown(0, {10, 10});
    frames.Step();
    // From (10, 10) by way of (20, 10) to (25, 30): the position is the last valid one and the
    // delta is the whole way, (15, 20).
    Input::TouchMove(0, {20, 10});
    Input::TouchMove(0, {25, 30});
    Input::TouchMove(0, {std::nanf(""), 1});  // not a position
    Input::TouchMove(9, {1, 1});              // no such finger
    Input::TouchDown(0, {50, 50});            // already down
    Input::TouchUp(7, {1, 1});
    frames.Step();
    // A count of one also shows that the unknown fingers 9 and 7 did not create touches.
    ASSERT_EQ(Input::touchCount(), 1);
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.position, (Vector2{25, 30}));
    EXPECT_EQ(t.deltaPosition, (Vector2{15, 20}));
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
    // Nothing was injected for this frame, so the delta falls back to zero instead of repeating.
    frames.Step();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{0, 0}));
}

TEST(DeviceInput, KeysAreDownForOneFrameAndGravityChangesAtTheFramesStart) {
    FrameDriver frames;
    // Injected state waits for the next frame: until Step runs, the key is not down and gravity
    // still has its initial value.
    Input::KeyDown(KeyCode::Escape);
    Input::SetGravity({0.5f, -0.5f, -0.7f});
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::gyro().gravity, (Vector3{0, 0, -1}));
    frames.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_EQ(Input::gyro().gravity, (Vector3{0.5f, -0.5f, -0.7f}));
    // A vector with a NaN in it is dropped whole, and the last good gravity stays.
    Input::SetGravity({std::nanf(""), 0, 0});
    frames.Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_EQ(Input::gyro().gravity, (Vector3{0.5f, -0.5f, -0.7f}));
}

TEST(DeviceInput, InjectedTouchesReachUiHandlersUnderTheirFingerIds) {
    FrameDriver frames;
    GameObject::Create("Events")->AddComponent<EventSystem>();
    auto left = Panel("Left", {100, 100});
    auto right = Panel("Right", {400, 100});
    // Ids 2 and 7 differ from the touches' places in the list, 0 and 1, so a handler that was
    // given the place instead of the finger would be noticed.
    Input::TouchDown(2, {100, 100});
    Input::TouchDown(7, {400, 100});
    frames.Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"down:Left:2", "down:Right:7"}));
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject(2));
    EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject(7));
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject(4));
    g_log.clear();
    Input::TouchMove(7, {430, 100});  // past the drag threshold
    Input::TouchUp(2, {100, 100});
    frames.Step();
    // Finger 7's move was injected before finger 2's lift, and the log has them in that order
    // although finger 2 was pressed first. Finger 2 did not move, so its release is a click.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin:Right:7", "up:Left:2", "click:Left:2"}));
    g_log.clear();
    Input::TouchUp(7, {430, 100});
    frames.Step();
    // The dispatcher counts a release on the object that took both the press and the drag as a
    // click.
    EXPECT_EQ(g_log, (std::vector<std::string>{"up:Right:7", "click:Right:7"}));
    // The panel is still under the place where the finger left, but a lifted pointer is over
    // nothing.
    EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject(7));
}
