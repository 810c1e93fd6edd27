/*
 * Steps the engine frame by frame and checks when behaviours are woken, updated, disabled and
 * destroyed. In most tests Recorder components write their callbacks as "name.Callback" into a
 * shared Journal, and the joined text is compared with the expected order. Objects are created
 * once a FrameDriver exists; hooks, scenes and handlers that must see the first scene are
 * registered before it, because its constructor already loads that scene. Later tests cover scene
 * loading, the clocks and the reparenting of transforms.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "Recorder.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"

using engine::GameObject;
using testsupport::FrameDriver;

namespace {
// Two such frames add up to the default fixed step of 0.02. Tests that compare whole journals over
// several frames therefore raise the step to 1 second, or FixedUpdate lines would appear among the
// expected ones.
constexpr float kFrame = 0.01f;  // shorter than the fixed step: no fixed update in one frame

std::shared_ptr<Journal> NewJournal() { return std::make_shared<Journal>(); }
}  // namespace

TEST(Lifecycle, AwakeAndEnableRunInsideAddComponentThenStartBeforeFirstUpdate) {
    FrameDriver f;
    auto j = NewJournal();
    auto go = GameObject::Create("a");
    go->AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j->Joined(), "a.Awake a.OnEnable");
    f.Step(0.05f);  // covers two fixed steps of 0.02
    // Start comes before the first FixedUpdate too, not just before Update. The 0.05 s hold two
    // steps of 0.02, and the remaining 0.01 is too short for a third.
    EXPECT_EQ(j->Joined(), "a.Awake a.OnEnable a.Start a.FixedUpdate a.FixedUpdate a.Update a.LateUpdate");
}

TEST(Lifecycle, InactiveObjectWakesAtFirstActivation) {
    FrameDriver f;
    auto j = NewJournal();
    auto parent = GameObject::Create("p");
    parent->SetActive(false);
    auto child = GameObject::Create("c");
    // The child is active itself; only its parent holds it back. Without the inactive parent,
    // AddComponent would wake the recorder at once.
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>(j, "c");
    f.Step(kFrame);
    EXPECT_TRUE(j->lines.empty());
    parent->SetActive(true);
    EXPECT_EQ(j->Joined(), "c.Awake c.OnEnable");
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(j->Joined(), "c.Awake c.OnEnable c.OnDisable c.OnEnable");  // Awake only once
}

TEST(Lifecycle, DisabledBehaviourIsNotUpdatedAndRunsDisableOnce) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    auto j = NewJournal();
    auto r = GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    f.Step(kFrame);
    r->SetEnabled(false);
    r->SetEnabled(false);
    j->lines.clear();
    f.Step(kFrame);
    EXPECT_TRUE(j->lines.empty());
    r->SetEnabled(true);
    f.Step(kFrame);
    // No second a.Start: it ran in the first frame and enabling again does not repeat it.
    EXPECT_EQ(j->Joined(), "a.OnEnable a.Update a.LateUpdate");
}

TEST(Lifecycle, PhaseOrderFollowsEnableOrder) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    auto j = NewJournal();
    auto b = GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    auto a = GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    b->SetEnabled(false);
    b->SetEnabled(true);  // b is now enabled after a
    j->lines.clear();
    f.Step(kFrame);
    // Start follows the enable order as well. Each phase goes through all behaviours before the
    // next one begins, so a.LateUpdate waits for b.Update.
    EXPECT_EQ(j->Joined(), "a.Start b.Start a.Update b.Update a.LateUpdate b.LateUpdate");
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfThePhaseItWasAskedIn) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    auto j = NewJournal();
    auto a = GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    auto bObj = GameObject::Create("b");
    bObj->AddComponent<Recorder>(j, "b");
    f.Step(kFrame);
    // This runs inside a's Update. Since a was enabled first, b's turn in the same phase is still
    // to come when its destruction is asked for.
    a->onCall = [&](const std::string& what) {
        if (what == "Update") engine::Object::Destroy(bObj);
    };
    j->lines.clear();
    f.Step(kFrame);
    // b still updates in the phase where its destroy was asked, and is gone before the late phase.
    EXPECT_EQ(j->Joined(), "a.Update b.Update b.OnDisable b.OnDestroy a.LateUpdate");
    // The test's own pointer is not null after the destruction, so IsAlive is the way to ask.
    EXPECT_FALSE(engine::IsAlive(bObj));
}

TEST(Lifecycle, DestroyImmediateDelayedAndChildren) {
    FrameDriver f;
    auto j = NewJournal();
    auto parent = GameObject::Create("p");
    auto child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>(j, "c");
    const int64_t id = child->GetInstanceID();
    // A destroyed object keeps its identity for those who still hold it: the instance id and its
    // place as a map key must not change, or containers keyed by objects would lose their entries.
    std::map<std::shared_ptr<GameObject>, int> asKey{{child, 1}};

    engine::Object::DestroyImmediate(parent);
    // Destroying the parent takes the child with it, and the callbacks have run before
    // DestroyImmediate returns, with no frame stepped.
    EXPECT_EQ(j->Joined(), "c.Awake c.OnEnable c.OnDisable c.OnDestroy");
    EXPECT_FALSE(engine::IsAlive(child));
    EXPECT_EQ(child->GetInstanceID(), id);
    EXPECT_EQ(asKey.count(child), 1u);
    EXPECT_EQ(GameObject::Find("c"), nullptr);

    auto later = GameObject::Create("later");
    // After 5 frames 0.05 s have passed and the object lives; after 15 it is 0.15 s and it is
    // gone. Neither check sits on the 0.1 s limit, where float rounding could decide.
    engine::Object::Destroy(later, 0.1f);
    f.Steps(5, 0.01f);
    EXPECT_TRUE(engine::IsAlive(later));
    f.Steps(10, 0.01f);
    EXPECT_FALSE(engine::IsAlive(later));
}

TEST(Lifecycle, DestroyingAComponentLeavesTheObject) {
    FrameDriver f;
    auto j = NewJournal();
    auto go = GameObject::Create("a");
    auto r = go->AddComponent<Recorder>(j, "a");
    engine::Object::DestroyImmediate(r);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(engine::IsAlive(go));
    engine::Object::DestroyImmediate(go->transform());  // refused with an error
    EXPECT_TRUE(engine::IsAlive(go->transform()));
}

TEST(Lifecycle, ExceptionInOneBehaviourIsLoggedAndTheOthersRun) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    testsupport::LogCapture log;
    auto j = NewJournal();
    auto bad = GameObject::Create("bad")->AddComponent<Recorder>(j, "bad");
    GameObject::Create("good")->AddComponent<Recorder>(j, "good");
    // Throws in every Update, so two frames give two logged exceptions. The thrower is not
    // switched off: it still gets its LateUpdate and the next frame's Update.
    bad->onCall = [](const std::string& what) {
        if (what == "Update") throw std::runtime_error("boom in update");
    };
    f.Step(kFrame);
    f.Step(kFrame);
    EXPECT_EQ(log.Count(engine::LogType::Exception), 2);
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "boom in update"));
    // Looks for a part of the journal because the wake and start lines come before it.
    EXPECT_NE(j->Joined().find("bad.Update good.Update bad.LateUpdate good.LateUpdate bad.Update good.Update"),
              std::string::npos);
}

TEST(Lifecycle, ExceptionInAwakeIsLoggedAndTheComponentStays) {
    FrameDriver f;
    testsupport::LogCapture log;
    struct Thrower : engine::Behaviour {
        void Awake() override { throw std::runtime_error("wake failed"); }
    };
    auto go = GameObject::Create("x");
    // Awake runs inside AddComponent, yet its exception does not reach this caller: it is logged,
    // and the component is returned and stays attached.
    auto t = go->AddComponent<Thrower>();
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "wake failed"));
    EXPECT_EQ(go->GetComponent<Thrower>(), t);
}

TEST(Lifecycle, FindReturnsActiveObjectsOnly) {
    FrameDriver f;
    auto a = GameObject::Create("same");
    auto b = GameObject::Create("same");
    // Of two active objects with one name, the one created first is found.
    EXPECT_EQ(GameObject::Find("same"), a);
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("same"), b);
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("same"), nullptr);
    EXPECT_EQ(GameObject::Find("none"), nullptr);
}

// Destroying or disabling many at once (enough for the lists to close their gaps) keeps the
// object list in creation order and the phases in enable order.
TEST(Lifecycle, ManyRemovalsKeepCreationAndEnableOrder) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    auto j = NewJournal();
    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<std::shared_ptr<Recorder>> recorders;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(GameObject::Create("o" + std::to_string(i)));
        recorders.push_back(objects.back()->AddComponent<Recorder>(j, std::to_string(i)));
        recorders.back()->recordFrames = false;
    }
    f.Step(kFrame);
    // The world may hold objects besides these, so the test compares the change in size and,
    // below, filters the names by their first letter.
    const std::size_t before = engine::World::Get().objects().size();
    // Keeps the multiples of ten: 90 of the 100 objects go, in runs of nine between the survivors.
    for (int i = 0; i < 100; ++i)
        if (i % 10 != 0) engine::Object::DestroyImmediate(objects[i]);
    f.Step(kFrame);  // lets the enable list close its gaps
    recorders[50]->SetEnabled(false);
    recorders[50]->SetEnabled(true);  // now after 90

    std::vector<std::string> names;
    for (const auto& go : engine::World::Get().objects())
        if (go->GetName().rfind('o', 0) == 0) names.push_back(go->GetName());
    // Enabling 50 again moved it in the enable order only; here o50 is still between o40 and o60.
    EXPECT_EQ(names, (std::vector<std::string>{"o0", "o10", "o20", "o30", "o40", "o50", "o60", "o70", "o80", "o90"}));
    EXPECT_EQ(engine::World::Get().objects().size(), before - 90);
    EXPECT_EQ(GameObject::Find("o50"), objects[50]);
    EXPECT_EQ(GameObject::Find("o51"), nullptr);

    // Created after the gaps were closed, so it must come at the very end of the update order,
    // even after 50.
    auto late = GameObject::Create("late")->AddComponent<Recorder>(j, "late");
    late->recordFrames = false;
    for (auto& r : recorders) r->recordFrames = true;
    late->recordFrames = true;
    j->lines.clear();
    f.Step(kFrame);
    std::string updates;
    // Keeps the lines that end in ".Update" and cuts these 7 characters off, so "50.Update" gives
    // "50 ". The dot matters: without it LateUpdate and FixedUpdate lines would match too.
    for (const auto& line : j->lines)
        if (line.size() > 7 && line.compare(line.size() - 7, 7, ".Update") == 0) updates += line.substr(0, line.size() - 7) + " ";
    EXPECT_EQ(updates, "0 10 20 30 40 60 70 80 90 50 late ");
}

TEST(Lifecycle, MessagesReachRegisteredReceiversOfActiveBehaviours) {
    FrameDriver f;
    testsupport::LogCapture log;
    auto j = NewJournal();
    auto root = GameObject::Create("root");
    auto child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto r1 = root->AddComponent<Recorder>(j, "r");
    auto r2 = child->AddComponent<Recorder>(j, "c");
    std::vector<std::string> got;
    // The argument travels as std::any and the cast needs the exact type. Senders must pass a
    // std::string; a bare literal would be stored as const char* and make the cast throw.
    r1->RegisterMessage("Hello", [&](const std::any& a) { got.push_back("root:" + std::any_cast<std::string>(a)); });
    r2->RegisterMessage("Hello", [&](const std::any& a) { got.push_back("child:" + std::any_cast<std::string>(a)); });
    // SendMessage stays on the root object, while BroadcastMessage also goes down to the children,
    // the root first. With r2 disabled, "z" reaches only the root.
    root->SendMessage("Hello", std::string("x"));
    root->BroadcastMessage("Hello", std::string("y"));
    r2->SetEnabled(false);
    root->BroadcastMessage("Hello", std::string("z"));
    EXPECT_EQ(got, (std::vector<std::string>{"root:x", "root:y", "child:y", "root:z"}));
    // The third argument demands a receiver, so sending to nobody is logged.
    root->SendMessage("Nobody", {}, true);
    EXPECT_TRUE(log.Contains("SendMessage Nobody has no receiver!"));
}

TEST(Lifecycle, StartupHookRunsAfterWakesAndBeforeSceneLoadedAndStarts) {
    auto j = NewJournal();
    engine::Application::AddAfterFirstSceneHook([&] { j->Add("hook"); });
    engine::SceneManager::AddSceneLoadedHandler(
        [&](const engine::Scene& s, engine::LoadSceneMode) { j->Add("loaded" + std::to_string(s.buildIndex)); });
    // The function given to the driver builds the first scene. Everything it creates is awake and
    // enabled before the hook runs, and nothing has started yet.
    FrameDriver f([&] {
        GameObject::Create("a")->AddComponent<Recorder>(j, "a");
        GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    });
    EXPECT_EQ(j->Joined(), "a.Awake a.OnEnable b.Awake b.OnEnable hook loaded0");
    f.Step(kFrame);
    // Six lines were written before the frame, so index 6 is the first one of the frame.
    EXPECT_EQ(j->lines[6], "a.Start");
}

TEST(Lifecycle, QuitNotifiesEveryBehaviourThenDestroysEverything) {
    FrameDriver f;
    engine::Time::setFixedDeltaTime(1.0f);
    auto j = NewJournal();
    auto a = GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    GameObject::Create("b")->AddComponent<Recorder>(j, "b");
    f.Step(kFrame);
    j->lines.clear();
    // Quit is only a request: the frame finishes its Update and LateUpdate for both objects. Then
    // all behaviours get their quit notice before the first one is destroyed, so a notice can
    // still reach the other objects.
    a->onCall = [](const std::string& what) {
        if (what == "Update") engine::Application::Quit();
    };
    f.Step(kFrame);
    EXPECT_EQ(j->Joined(),
              "a.Update b.Update a.LateUpdate b.LateUpdate a.Quit b.Quit a.OnDisable a.OnDestroy b.OnDisable b.OnDestroy");
    EXPECT_FALSE(f.player().IsRunning());
    j->lines.clear();
    // Once the player has stopped, a further step runs no callbacks.
    f.Step(kFrame);
    EXPECT_TRUE(j->lines.empty());
}

TEST(Lifecycle, PauseAndFocusNoticesReachEnabledBehaviours) {
    FrameDriver f;
    auto j = NewJournal();
    GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    j->lines.clear();
    f.player().SetPaused(true);
    f.player().SetPaused(false);
    f.player().SetFocused(false);
    // No frame is stepped here: the notices are sent by the calls themselves, one line for each.
    EXPECT_EQ(j->Joined(), "a.Pause a.Resume a.Blur");
}

TEST(Lifecycle, SceneLoadKeepsSurvivorsAndRaisesTheNotice) {
    auto j = NewJournal();
    std::shared_ptr<GameObject> keep, drop;
    // The scene functions run later than this line, so the pointers are declared outside and
    // captured by reference. Build indices follow the order of adding: "first" is 0 and "second"
    // is 1.
    engine::SceneManager::AddScene("first", [&] {
        keep = GameObject::Create("keep");
        drop = GameObject::Create("drop");
        engine::DontDestroyOnLoad(keep);
    });
    engine::SceneManager::AddScene("second", [&] { GameObject::Create("fresh"); });
    engine::SceneManager::AddSceneLoadedHandler(
        [&](const engine::Scene& s, engine::LoadSceneMode) { j->Add(s.name + std::to_string(s.buildIndex)); });
    FrameDriver f;
    auto op = engine::SceneManager::LoadSceneAsync("second");
    ASSERT_TRUE(op);
    // The load takes two frames. After the first it waits at 0.9 and the old scene's notice is
    // still the last; the second frame swaps the scenes and completes the operation.
    f.Step(kFrame);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    f.Step(kFrame);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(j->Joined(), "first0 second1");
    EXPECT_TRUE(engine::IsAlive(keep));
    EXPECT_FALSE(engine::IsAlive(drop));
    EXPECT_NE(GameObject::Find("fresh"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "second");
}

TEST(Lifecycle, TimeClocksFollowTheFrameDriver) {
    FrameDriver f;
    // Four frames of 0.1 s make 0.4 s unscaled and, at half speed, 0.2 s of game time.
    // realtimeSinceStartup also gives 0.4, so it follows the driver's frames and not the wall
    // clock.
    engine::Time::setTimeScale(0.5f);
    f.Steps(4, 0.1f);
    EXPECT_NEAR(engine::Time::time(), 0.2f, 1e-5);
    EXPECT_NEAR(engine::Time::unscaledTime(), 0.4f, 1e-5);
    EXPECT_NEAR(engine::Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_NEAR(engine::Time::unscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 0.4, 1e-5);
    EXPECT_EQ(engine::Time::frameCount(), 4);

    auto j = NewJournal();
    GameObject::Create("a")->AddComponent<Recorder>(j, "a");
    // At scale zero no game time passes, so no fixed step falls due, but Update still runs once in
    // each of the 5 frames.
    engine::Time::setTimeScale(0.0f);
    f.Steps(5, 0.1f);
    EXPECT_EQ(std::count(j->lines.begin(), j->lines.end(), "a.FixedUpdate"), 0);
    EXPECT_EQ(std::count(j->lines.begin(), j->lines.end(), "a.Update"), 5);
}

TEST(Transform, ReparentingKeepsWorldOrLocalPosition) {
    FrameDriver f;
    auto parent = GameObject::Create("p");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto child = GameObject::Create("c");
    child->transform()->SetPosition({12, 4, 0});
    // With true the world position stays and the local one is worked out: the offset (2, 4) from
    // the parent at x = 10, divided by its scale 2, is (1, 2).
    child->transform()->SetParent(parent->transform(), true);
    EXPECT_EQ(child->transform()->position(), (engine::Vector3{12, 4, 0}));
    EXPECT_EQ(child->transform()->localPosition(), (engine::Vector3{1, 2, 0}));
    auto other = GameObject::Create("o");
    other->transform()->SetLocalPosition({1, 1, 0});
    // With false the local position (1, 1) stays and the world one changes: 10 + 2 * 1 = 12 and 0
    // + 2 * 1 = 2.
    other->transform()->SetParent(parent->transform(), false);
    EXPECT_EQ(other->transform()->localPosition(), (engine::Vector3{1, 1, 0}));
    EXPECT_EQ(other->transform()->position(), (engine::Vector3{12, 2, 0}));
    // New children go to the end, behind c at index 0; SetAsFirstSibling then puts this one in
    // front.
    EXPECT_EQ(other->transform()->GetSiblingIndex(), 1);
    other->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), other->transform());
    EXPECT_EQ(parent->transform()->Find("c"), child->transform());
}
