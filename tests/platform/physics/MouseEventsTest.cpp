// Mouse events of colliders, frame by frame: enter, over, exit, down, drag, up, up-as-button.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/physics/MouseEvents.h"

using namespace engine;

namespace {

// Writes "<name><event letter>" for each event: E enter, O over, X exit, D down, G drag, U up,
// B up-as-button.
class Listener : public Behaviour, public IMouseHandler {
public:
    // The listeners share one string, so it shows the order of events across objects as well as
    // within one. It has to be set before the first event, since `Write` uses it unchecked.
    std::string* log = nullptr;
    char name = '?';
    bool throwOnDown = false;
    void OnMouseEnter() override { Write('E'); }
    void OnMouseOver() override { Write('O'); }
    void OnMouseExit() override { Write('X'); }
    void OnMouseDown() override {
        // Throws before writing, so a failed handler leaves no letter in the log.
        if (throwOnDown) throw std::runtime_error("broken down");
        Write('D');
    }
    void OnMouseDrag() override { Write('G'); }
    void OnMouseUp() override { Write('U'); }
    void OnMouseUpAsButton() override { Write('B'); }

private:
    void Write(char e) {
        *log += name;
        *log += e;
        *log += ' ';
    }
};

// `log` is declared before `a` and `b` because their initializers call `Make`, which stores its
// address in the listeners. The two objects stand 10 units apart, so a ray meets one of them at
// most.
class MouseEventsTest : public ::testing::Test {
protected:
    testsupport::FrameDriver frames;
    std::string log;
    std::shared_ptr<GameObject> a = Make('A', {-5, 0, 10}), b = Make('B', {5, 0, 10});

    std::shared_ptr<GameObject> Make(char name, const Vector3& at) {
        auto go = GameObject::Create(std::string(1, name));
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>();
        auto l = go->AddComponent<Listener>();
        l->log = &log;
        l->name = name;
        return go;
    }
    // An orthographic main camera 10 units behind the plane z = 0, 5 units of half height on a
    // 1000 x 500 screen: 50 pixels a unit, the screen's centre on the axis.
    static std::shared_ptr<Camera> MainCamera() {
        Screen::SetResolution(1000, 500);
        auto go = GameObject::Create("cam");
        // `Camera::main()` finds the camera by this tag. One test takes the tag away later to
        // leave the scene without a main camera.
        go->tag = "MainCamera";
        go->transform()->SetPosition({0, 0, -10});
        auto cam = go->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        return cam;
    }
    // One frame with the pointer over 'A', 'B' or nothing ('-'); "d" down, "h" held, "u" up.
    void Frame(char over, const std::string& button) {
        // x = 50 is far from both boxes, so '-' is a ray that hits nothing, which is not the same
        // input as having no ray.
        const float x = over == 'A' ? -5.0f : over == 'B' ? 5.0f : 50.0f;
        const Ray ray({x, 0, 0}, {0, 0, 1});
        const bool down = button.find('d') != std::string::npos, held = button.find('h') != std::string::npos,
                   up = button.find('u') != std::string::npos;
        // The frame of the press also counts as held, so "d" alone passes both flags, and "du" is
        // a press and a release in one step.
        MouseEvents::Step(&ray, Physics::DefaultRaycastLayers, down, held || down, up);
    }
};

}  // namespace

TEST_F(MouseEventsTest, FramesOfPointerAndButtonRaiseTheirEventsInOrder) {
    struct Beat {
        char over;
        const char* button;
        const char* events;
    };
    struct Case {
        const char* name;
        std::vector<Beat> frames;
    };
    // Within a frame the exit comes first, then enter, over, down or drag, up and up-as-button.
    // Over, enter and exit follow the pointer, while drag and up go to the object that was
    // pressed, wherever the pointer is. The frame of the press gives no drag, and up-as-button
    // needs the release to be over the pressed object.
    const Case cases[] = {
        {"a click in place",
         {{'A', "", "AE AO "}, {'A', "d", "AO AD "}, {'A', "h", "AO AG "}, {'A', "u", "AO AU AB "}, {'-', "", "AX "}}},
        {"pressed on A, released over B: drags follow the press, no button up",
         {{'A', "d", "AE AO AD "}, {'B', "h", "AX BE BO AG "}, {'-', "h", "BX AG "}, {'B', "u", "BE BO AU "}}},
        {"a press over nothing arms nothing", {{'-', "d", ""}, {'A', "h", "AE AO "}, {'A', "u", "AO "}}},
        {"down and up in one frame", {{'B', "du", "BE BO BD BU BB "}}},
        {"going back over the pressed object before the release makes it a button",
         {{'A', "d", "AE AO AD "}, {'-', "h", "AX AG "}, {'A', "u", "AE AO AU AB "}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hover and press are kept between steps. Without the reset, the case that ends over B
        // would give the next one a stray "BX".
        MouseEvents::Reset();
        int i = 0;
        for (const auto& f : c.frames) {
            SCOPED_TRACE(i++);
            log.clear();
            Frame(f.over, f.button);
            EXPECT_EQ(log, f.events);
        }
    }
}

TEST_F(MouseEventsTest, ObjectsThatStopBeingHitLeaveAndDeadOnesHearNothing) {
    Frame('A', "d");
    EXPECT_EQ(MouseEvents::pressed(), a);
    log.clear();
    a->GetComponent<BoxCollider>()->SetEnabled(false);  // no longer hit: exit, but the press holds
    // Hover and press are tracked apart: A gets an exit because the ray no longer hits it, and
    // still a drag because the button is held.
    Frame('A', "h");
    EXPECT_EQ(log, "AX AG ");
    EXPECT_EQ(MouseEvents::hovered(), nullptr);
    // A disabled listener hears nothing; a destroyed pressed object gets no release.
    a->GetComponent<Listener>()->SetEnabled(false);
    log.clear();
    Frame('A', "h");
    EXPECT_EQ(log, "");
    // A is gone while still the pressed object. The release over B then raises no up on either,
    // since B was not the one pressed, and the stored press is cleared.
    Object::DestroyImmediate(a);
    Frame('B', "u");
    EXPECT_EQ(log, "BE BO ");
    EXPECT_EQ(MouseEvents::pressed(), nullptr);
    // Without a ray nothing is under the pointer.
    log.clear();
    MouseEvents::Step(nullptr, Physics::DefaultRaycastLayers, false, false, false);
    EXPECT_EQ(log, "BX ");
}

TEST_F(MouseEventsTest, TheLayerMaskAndAFailingHandlerAreHonoured) {
    b->layer = 9;
    const Ray onB({5, 0, 0}, {0, 0, 1});
    // The mask has the bits of all layers but 9, so the ray passes through B as if it were not
    // there.
    MouseEvents::Step(&onB, ~(1 << 9), false, false, false);
    EXPECT_EQ(log, "");
    testsupport::LogCapture logs;
    b->GetComponent<Listener>()->throwOnDown = true;
    auto second = b->AddComponent<Listener>();
    second->log = &log;
    second->name = 'b';
    // Each event reaches both listeners before the next event starts, hence "BE bE BO bO". The
    // first one throws on down, so "BD" is missing, yet the second still gets its own, and the
    // exception is logged once.
    MouseEvents::Step(&onB, Physics::AllLayers, true, true, false);
    EXPECT_EQ(log, "BE bE BO bO bD ");
    EXPECT_EQ(logs.Count(LogType::Exception), 1);
}

TEST_F(MouseEventsTest, TheMainCamerasRayThroughTheScreenPointPicksTheCollider) {
    auto cam = MainCamera();
    ASSERT_EQ(Camera::main(), cam);
    a->transform()->SetPosition({2, 1, 0});
    b->transform()->SetPosition({-4, -2, 0});
    b->layer = 2;  // "Ignore Raycast"
    struct Case {
        const char* name;
        std::function<void()> setup;
        Vector2 point;
        std::shared_ptr<GameObject> expected;
    };
    // At 50 pixels a unit from the centre (500, 250), the point (600, 300) is (2, 1), where A
    // stands, and (300, 150) is (-4, -2), where B stands. 640 is x = 2.8, just past A's box. `~1`
    // removes layer 0 from what the camera sees.
    const Case cases[] = {
        {"over A", [] {}, {600, 300}, a},
        {"beside A", [] {}, {640, 300}, nullptr},
        {"over B, on Ignore Raycast", [] {}, {300, 150}, nullptr},
        {"over A, outside the camera's culling layers", [&] { cam->cullingMask = ~1; }, {600, 300}, nullptr},
        {"over A, the camera disabled", [&] { cam->cullingMask = -1; cam->SetEnabled(false); }, {600, 300}, nullptr},
    };
    // The cases run in order and their changes to the camera stay. The last one therefore restores
    // the culling mask before it disables the camera, so that the mask cannot be the reason for
    // the miss.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        // Once the camera is disabled, `Camera::main()` may give nothing. Falling back to `cam`
        // makes sure a disabled camera is what gets tested, and not a null one.
        MouseEvents::Step(Camera::main().get() ? Camera::main().get() : cam.get(), c.point, false, false, false);
        EXPECT_EQ(MouseEvents::hovered(), c.expected);
    }
    // The cast picks the overload that takes a camera, as `Step` also has one that starts with a
    // ray pointer.
    MouseEvents::Step(static_cast<const Camera*>(nullptr), {600, 300}, false, false, false);
    EXPECT_EQ(MouseEvents::hovered(), nullptr);
}

TEST_F(MouseEventsTest, EachFrameTheFirstTouchReachesTheCollidersThroughTheMainCamera) {
    auto camGo = MainCamera()->gameObject();
    // The origin projects to the screen's centre, (500, 250). B is still at x = 5, which is pixel
    // 750, so a finger at 900 touches neither.
    a->transform()->SetPosition({0, 0, 0});
    frames.Step();
    EXPECT_EQ(log, "");  // no touch, no pointer
    struct Beat {
        const char* name;
        std::function<void()> input;
        const char* events;
    };
    // One continuous story: each beat starts from the fingers, hover and press left by the one
    // before, so the order matters. The earliest finger still down acts as the mouse. Finger 4
    // lands on A while 3 leads, so A just gets its drag. A lift also moves the finger, so finger 3
    // enters A and releases there in the same frame.
    const Beat beats[] = {
        {"a finger goes down on A", [] { Input::TouchDown(3, {500, 250}); }, "AE AO AD "},
        {"and slides off it", [] { Input::TouchMove(3, {900, 250}); }, "AX AG "},
        {"a second finger does not drive the mouse", [] { Input::TouchDown(4, {500, 250}); }, "AG "},
        {"the first comes back and lifts over A", [] { Input::TouchUp(3, {500, 250}); }, "AE AO AU AB "},
        {"the second finger now leads, away from A", [] { Input::TouchMove(4, {100, 100}); }, "AX "},
        {"it lifts", [] { Input::TouchUp(4, {100, 100}); }, ""},
        {"it presses on A again", [] { Input::TouchDown(5, {500, 250}); }, "AE AO AD "},
        {"and lifts there: A hears the release, then the exit in the next frame",
         [] { Input::TouchUp(5, {500, 250}); }, "AO AU AB "},
        {"no finger", [] {}, "AX "},
        {"a finger down without a main camera", [&] { camGo->tag = "Untagged"; Input::TouchDown(6, {500, 250}); },
         ""},
    };
    for (const auto& b : beats) {
        SCOPED_TRACE(b.name);
        // Cleared before the input, so the comparison covers this beat's frame alone.
        log.clear();
        b.input();
        frames.Step();
        EXPECT_EQ(log, b.events);
    }
}
