// The input dispatcher: which object's handlers a press, a drag, a release and a click reach.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Records which handlers the input dispatcher calls, and in what order, as text lines in one
// shared log. The components below implement different sets of handler interfaces and append a
// line when called. A test builds a small tree of objects, sends pointer actions to an object or a
// screen point, and compares what Take returns with the expected lines. The log is global and
// outlives a single test, so the fixture empties it before each one.
std::vector<std::string> g_log;

// Implements every handler and records each call with its object's name.
class Probe : public Behaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler,
              public IInitializePotentialDragHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler,
              public IDropHandler,
              public IScrollHandler {
public:
    // Makes OnPointerClick throw after it has logged, so the call is still visible in the log.
    bool throwOnClick = false;
    // Writes lines such as "down:Button". The name is that of the object holding the probe, which
    // may be an ancestor of the one the pointer touched.
    void Note(const char* what) { g_log.push_back(std::string(what) + ":" + gameObject()->GetName()); }
    void OnPointerDown(const PointerEventPtr&) override { Note("down"); }
    void OnPointerUp(const PointerEventPtr&) override { Note("up"); }
    void OnPointerClick(const PointerEventPtr&) override {
        Note("click");
        if (throwOnClick) throw std::runtime_error("click failed");
    }
    void OnPointerEnter(const PointerEventPtr&) override { Note("enter"); }
    void OnPointerExit(const PointerEventPtr&) override { Note("exit"); }
    void OnInitializePotentialDrag(const PointerEventPtr&) override { Note("init"); }
    void OnBeginDrag(const PointerEventPtr&) override { Note("begin"); }
    void OnDrag(const PointerEventPtr&) override { Note("drag"); }
    void OnEndDrag(const PointerEventPtr&) override { Note("end"); }
    void OnDrop(const PointerEventPtr&) override { Note("drop"); }
    void OnScroll(const PointerEventPtr& e) override { Note("scroll"); }
};

// Takes clicks only.
class ClickOnly : public Behaviour, public IPointerClickHandler {
public:
    // Adds the click count as a third part, "click-only:Item:2", so that repeated clicks can be
    // told apart.
    void OnPointerClick(const PointerEventPtr& e) override {
        g_log.push_back("click-only:" + gameObject()->GetName() + ":" + std::to_string(e->clickCount));
    }
};

// Takes drags only.
class DragOnly : public Behaviour, public IDragHandler {
public:
    // Without the begin, end or pointer interfaces, a drag leaves nothing but its moves in the
    // log.
    void OnDrag(const PointerEventPtr&) override { g_log.push_back("drag-only:" + gameObject()->GetName()); }
};

class Input : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Creates objects with a RectTransform, which the raycast test relies on for its unchecked
    // cast.
    std::shared_ptr<GameObject> Node(const std::string& name, const std::shared_ptr<GameObject>& parent = nullptr) {
        auto go = GameObject::Create(name, true);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    // Returns the lines logged so far and empties the log, so the next expectation sees just what
    // came after.
    std::vector<std::string> Take() {
        auto out = g_log;
        g_log.clear();
        return out;
    }
    testsupport::FrameDriver frames;
    testsupport::LogCapture logs;
};

}  // namespace

// Label has no handler, so its events go up to Button. Other sits beside Button under a panel
// without handlers, and since the search goes upwards and not sideways, clicking it logs nothing.
TEST_F(Input, AClickOnAChildReachesTheNearestHandlerAboveIt) {
    auto panel = Node("Panel");
    auto button = Node("Button", panel);
    button->AddComponent<Probe>();
    auto label = Node("Label", button);
    auto other = Node("Other", panel);
    UIInput::Click(label);
    // A whole click: the pointer enters, presses, announces a possible drag, releases, clicks and
    // finally leaves.
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Button", "down:Button", "init:Button", "up:Button", "click:Button",
                                                "exit:Button"}));
    UIInput::Click(other);
    EXPECT_TRUE(Take().empty());
}

// Press and release share the same position, so it is the change of object, not distance, that
// prevents the click. The release first moves the pointer from A to B, then sends "up" to A, which
// took the press.
TEST_F(Input, AReleaseOverAnotherObjectIsNoClick) {
    auto a = Node("A");
    a->AddComponent<Probe>();
    auto b = Node("B");
    b->AddComponent<Probe>();
    UIInput::Press(a, {0, 0});
    UIInput::Release(b, {0, 0});
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:A", "down:A", "init:A", "exit:A", "enter:B", "up:A", "exit:B"}));
}

// The threshold is 10. A move to 5 logs nothing; the move to 12 logs both the begin and the first
// drag. Over Target, the enter and exit events follow the pointer while the drags still go to
// Source. On release, Source gets "up", Target gets the drop, and then Source gets its "end".
TEST_F(Input, ADragBeginsPastTheThresholdAndEndsWithADropInsteadOfAClick) {
    auto source = Node("Source");
    source->AddComponent<Probe>();
    auto target = Node("Target");
    target->AddComponent<Probe>();
    UIInput::dragThreshold = 10;
    UIInput::Press(source, {0, 0});
    UIInput::Move(source, {5, 0});  // under the threshold
    UIInput::Move(source, {12, 0});
    UIInput::Move(target, {30, 0});
    UIInput::Release(target, {30, 0});
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Source", "down:Source", "init:Source", "begin:Source", "drag:Source",
                                                "exit:Source", "enter:Target", "drag:Source", "up:Source", "drop:Target",
                                                "end:Source", "exit:Target"}));
}

// Item handles clicks and its parent List handles drags. A drag that starts on Item is taken by
// List, and the release then makes no click on Item.
TEST_F(Input, ADragTakenByAnotherObjectLetsThePressGoWithoutAClick) {
    auto list = Node("List");
    list->AddComponent<DragOnly>();
    auto item = Node("Item", list);
    item->AddComponent<ClickOnly>();
    // The last argument splits the drag into two moves, hence two lines.
    UIInput::Drag(item, {0, 0}, {0, 100}, 2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"drag-only:List", "drag-only:List"}));
    // Two clicks with no time passing between them count as 1 and 2. The earlier drag did not add
    // to the count.
    UIInput::Click(item);
    UIInput::Click(item);
    EXPECT_EQ(Take(), (std::vector<std::string>{"click-only:Item:1", "click-only:Item:2"}));
    // After a second has passed, the next click starts a new count at 1.
    frames.Step(1.0f);
    UIInput::Click(item);
    EXPECT_EQ(Take(), (std::vector<std::string>{"click-only:Item:1"}));
}

// Two probes on one object both receive the click. The first throws, and the second must still be
// called.
TEST_F(Input, InactiveOrDisabledHandlersAreNotReachedAndAThrowingHandlerIsLogged) {
    auto button = Node("Button");
    auto first = button->AddComponent<Probe>();
    auto second = button->AddComponent<Probe>();
    first->throwOnClick = true;
    UIInput::Click(button);
    // Counts the click lines alone, since both probes log the other pointer events as well.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "click:Button"), 2);
    EXPECT_TRUE(logs.Contains("click failed"));
    // Discards the lines of the first click so that the next check starts from an empty log.
    Take();
    first->SetEnabled(false);
    second->SetEnabled(false);
    UIInput::Click(button);
    EXPECT_TRUE(Take().empty());
    // With one probe enabled again, the inactive object is the sole reason why nothing is logged.
    second->SetEnabled(true);
    button->SetActive(false);
    UIInput::Click(button);
    EXPECT_TRUE(Take().empty());
}

// Two clicks are sent, the second after the button was made non-interactable, and just the first
// is counted.
TEST_F(Input, AButtonRaisesItsClickOnlyWhileInteractable) {
    auto go = Node("Ok");
    auto button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick->AddListener([&] { ++clicks; });
    UIInput::Click(go);
    button->SetInteractable(false);
    UIInput::Click(go);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Input, ScrollsGoToTheNearestScrollHandler) {
    auto view = Node("View");
    view->AddComponent<Probe>();
    // Row has no scroll handler, so the event climbs to View. A scroll alone logs no enter or
    // exit.
    UIInput::Scroll(Node("Row", view), {0, 3});
    EXPECT_EQ(Take(), (std::vector<std::string>{"scroll:View"}));
}

// Two rules decide what is on top: the higher canvas sorting order first, then the later sibling
// within a canvas. Both canvases are set up so that each rule is tested separately.
TEST_F(Input, ARaycastFindsTheTopMostTargetGraphicUnderThePoint) {
    auto canvasLow = Node("Low");
    canvasLow->AddComponent<Canvas>()->sortingOrder = 0;
    auto canvasHigh = Node("High");
    canvasHigh->AddComponent<Canvas>()->sortingOrder = 5;
    // Places a 100 x 100 image, so a point within 50 of its centre on both axes hits it.
    auto image = [&](const std::string& name, const std::shared_ptr<GameObject>& parent, Vector2 at) {
        auto go = Node(name, parent);
        auto rt = std::static_pointer_cast<RectTransform>(go->transform());
        rt->sizeDelta = {100, 100};
        rt->SetAnchoredPosition(at);
        return go->AddComponent<Image>();
    };
    auto back = image("Back", canvasLow, {0, 0});
    auto front = image("Front", canvasLow, {0, 0});  // later sibling, drawn over Back
    auto top = image("Top", canvasHigh, {200, 0});   // higher canvas order
    EXPECT_EQ(UIInput::RaycastAt({10, 10}), front->gameObject());
    // Still drawn over Back, but raycasts now pass through it to the image underneath.
    front->raycastTarget = false;
    EXPECT_EQ(UIInput::RaycastAt({10, 10}), back->gameObject());
    // Beats Back through its canvas order, although both cover the point.
    image("Covering", canvasHigh, {0, 0});
    EXPECT_EQ(UIInput::RaycastAt({10, 10})->GetName(), "Covering");
    // (210, 10) is 10 away from Top's centre on each axis and well outside Covering, which belongs
    // to the same canvas.
    EXPECT_EQ(UIInput::RaycastAt({210, 10}), top->gameObject());
    EXPECT_EQ(UIInput::RaycastAt({500, 500}), nullptr);

    int clicks = 0;
    auto button = top->gameObject()->AddComponent<Button>();
    button->onClick->AddListener([&] { ++clicks; });
    // The release point differs from the press point, but Top lies under both, so this counts as a
    // click on its button.
    UIInput::PressAt({210, 10});
    UIInput::ReleaseAt({220, 10});
    EXPECT_EQ(clicks, 1);
}
