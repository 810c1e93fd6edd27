// The UI root and the screen adaptation: camera sizing and its border images, the letterbox,
// the notch insets, the root's registration, switches, timers and the screen capture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "UIRootFixture.h"
#include "engine/Application.h"
#include "engine/FrameBuffer.h"
#include "engine/LayerMask.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"
#include "widgets/AutoSetAnchorPosForIphonex.h"
#include "widgets/CameraMatch.h"

using namespace testsupport;
using Orv::CameraSize;
using Orv::UIRoot2d;
using engine::Vector2;

namespace {

// Boots a scene at a chosen screen size, steps frames and compares the layout, the log lines and
// the callbacks with values worked out by hand. Boot sets the size and builds the scene; the first
// Step lets the sizer measure the screen and make its border images, and later size changes count
// only when the sizer is asked to measure again. Replaced images, timers and captures finish as
// frames pass, so the number of steps before a check is part of what is checked. The CameraMatch
// and notch tests need no UI root and build their own few objects.
class UIRoot : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterWidgetTypes(); }
    // Boots with the screen of that size.
    void Boot(int w, int h, bool withSizer = true, bool orthographic = true) {
        // The size comes before the scene, so that components that read the screen as they wake
        // see it.
        engine::Screen::SetResolution(w, h);
        // The driver runs this builder in its constructor, while the two flags captured by
        // reference still exist; scene.root can therefore be used right after Boot, without a
        // Step.
        frames = std::make_unique<FrameDriver>([&] { scene.Build(withSizer, orthographic); });
    }
    void Step() { frames->Step(); }

    LogCapture logs;
    UIRootScene scene;
    std::unique_ptr<FrameDriver> frames;
};

std::shared_ptr<engine::RectTransform> RectOf(const std::shared_ptr<engine::GameObject>& go) {
    return std::dynamic_pointer_cast<engine::RectTransform>(go->transform());
}

// IsAlive is asked first, so a destroyed object that is still held counts as not shown.
bool Shown(const std::shared_ptr<engine::GameObject>& go) { return engine::IsAlive(go) && go->activeSelf(); }

}  // namespace

// Reference 1334 x 750 at 100 pixels per unit; the thickness of each image of the pair the
// screen needs (none for an exact fit) and the orthographic size, as single-precision results.
TEST_F(UIRoot, CameraSizeTableOfScreens) {
    // The whole reference has to fit, and the images cover the rest. On a wide screen the height
    // rules: the size is 750 / 100 / 2 = 3.75, and the spare width is halved between left and
    // right. On a tall one the width rules: 2048 x 1536 shows 1536 x 1334 / 2048 = 1000.5
    // reference pixels in height, so the size is 1000.5 / 100 / 2 = 5.0025. Portrait shows
    // 2888.55, which gives 14.4428 and images of (2888.55 - 750) / 2 = 1069.28.
    struct Case {
        int w, h;
        float leftRight, topBottom, orthographicSize;
    } cases[] = {
        {2436, 1125, 144.9999542f, 0, 3.75f},              // (2436 x 750 / 1125 - 1334) / 2 = 145
        {2048, 1536, 0, 125.2499847f, 5.0025f},            // (1536 x 1334 / 2048 - 750) / 2 = 125.25
        {1334, 750, 0, 0, 3.75f},                          // the reference aspect: no image
        {2668, 1500, 0, 0, 3.75f},
        {1920, 1080, 0, 0.1874800920f, 3.751874924f},      // a hair taller than the reference
        {2400, 1080, 166.3333435f, 0, 3.75f},
        {1125, 2436, 0, 1069.277222f, 14.44277382f},       // portrait
    };
    Boot(1334, 750);
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        engine::Screen::SetResolution(c.w, c.h);
        scene.sizer->ResizeOrthographicSize();
        Step();  // replaced images go at the end of the frame
        EXPECT_FLOAT_EQ(scene.camera->orthographicSize, c.orthographicSize);
        if (c.leftRight > 0) {
            ASSERT_TRUE(Shown(scene.sizer->m_leftObj) && Shown(scene.sizer->m_rightObj));
            EXPECT_FLOAT_EQ(RectOf(scene.sizer->m_leftObj)->sizeDelta.x, c.leftRight);
            EXPECT_FLOAT_EQ(RectOf(scene.sizer->m_rightObj)->sizeDelta.x, c.leftRight);
        }
        if (c.topBottom > 0) {
            ASSERT_TRUE(Shown(scene.sizer->m_topObj) && Shown(scene.sizer->m_bottomObj));
            EXPECT_FLOAT_EQ(RectOf(scene.sizer->m_topObj)->sizeDelta.y, c.topBottom);
            EXPECT_FLOAT_EQ(RectOf(scene.sizer->m_bottomObj)->sizeDelta.y, c.topBottom);
        }
        // Each case starts from no image.
        for (auto* go : {&scene.sizer->m_leftObj, &scene.sizer->m_rightObj, &scene.sizer->m_topObj, &scene.sizer->m_bottomObj}) {
            // A destroyed object can still be held, so the sizer's pointer is cleared as well;
            // otherwise the next screen would start with a dead image.
            if (engine::IsAlive(*go)) engine::Object::DestroyImmediate(*go);
            go->reset();
        }
    }
}

TEST_F(UIRoot, BorderImagesLieAlongTheirEdgesUnderTheirLayers) {
    auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), {0, 0, 2, 2}, {0.5f, 0.5f});
    // Only one of the four sprites exists: the left image gets it, and the right one must be made
    // all the same, white and with no sprite.
    engine::Resources::Add("Border/border_left", sprite);  // the other three are missing
    Boot(2436, 1125);
    Step();
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "CPU=unknown"));  // off Android
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "3.75"));
    const float t = 144.9999542f;
    // The anchors stretch each image over the full height of its layer, so size.y is 0 and only
    // the thickness counts. With the pivot in the middle, an offset of half the thickness puts the
    // outer side on the edge: a centre 145 / 2 = 72.5 from the left edge covers 0 to 145. The
    // right image mirrors this with a negative offset.
    struct Want {
        std::shared_ptr<engine::GameObject> go;
        const char* name;
        Vector2 anchorMin, anchorMax, size;
        engine::Vector3 offset;
        std::shared_ptr<engine::GameObject> parent;
    } wants[] = {
        {scene.sizer->m_leftObj, "border_left", {0, 0}, {0, 1}, {t, 0}, {t / 2, 0, 0}, scene.root->lowPriorityLayer},
        {scene.sizer->m_rightObj, "border_right", {1, 0}, {1, 1}, {t, 0}, {-t / 2, 0, 0}, scene.root->lowPriorityLayer},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(engine::IsAlive(w.go));
        EXPECT_EQ(w.go->GetName(), w.name);
        auto rect = RectOf(w.go);
        EXPECT_EQ(rect->anchorMin, w.anchorMin);
        EXPECT_EQ(rect->anchorMax, w.anchorMax);
        EXPECT_EQ(rect->pivot, (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->sizeDelta, w.size);
        EXPECT_EQ(rect->anchoredPosition3D(), w.offset);  // local: the world position was not kept
        EXPECT_EQ(rect->parent(), w.parent->transform());
        EXPECT_EQ(w.go->layer, engine::LayerMask::NameToLayer("UI"));
        auto image = w.go->GetComponent<engine::ui::Image>();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->color(), engine::Color::white());
    }
    EXPECT_EQ(scene.sizer->m_leftObj->GetComponent<engine::ui::Image>()->sprite(), sprite);
    EXPECT_EQ(scene.sizer->m_rightObj->GetComponent<engine::ui::Image>()->sprite(), nullptr);  // missing sprite
    EXPECT_FALSE(scene.sizer->m_topObj);
    EXPECT_FALSE(scene.sizer->m_bottomObj);

    // Taller screen: top and bottom under the highest layer, inside its rectangle.
    engine::Screen::SetResolution(2048, 1536);
    scene.sizer->ResizeOrthographicSize();
    ASSERT_TRUE(scene.sizer->m_topObj && scene.sizer->m_bottomObj);
    // Anchored to the upper edge, the image has to hang down into the layer, so its offset is
    // negative: the centre is at about -62.62 and it covers 0 to -125.25.
    EXPECT_EQ(RectOf(scene.sizer->m_topObj)->anchorMin, (Vector2{0, 1}));
    EXPECT_EQ(RectOf(scene.sizer->m_topObj)->anchoredPosition3D(), (engine::Vector3{0, -125.2499847f / 2, 0}));
    EXPECT_EQ(RectOf(scene.sizer->m_bottomObj)->anchorMax, (Vector2{1, 0}));
    EXPECT_EQ(RectOf(scene.sizer->m_bottomObj)->anchoredPosition3D(), (engine::Vector3{0, 125.2499847f / 2, 0}));
    EXPECT_EQ(scene.sizer->m_topObj->transform()->parent(), scene.root->highestPriorityLayer->transform());
    EXPECT_TRUE(Shown(scene.sizer->m_leftObj));  // the other pair is left as it was
}

TEST_F(UIRoot, EdgeFlagsHideRemakeAndKeepTheSize) {
    Boot(2436, 1125);
    Step();
    auto left = scene.sizer->m_leftObj;
    ASSERT_TRUE(Shown(left));
    // 9 is no result of the sizer, so the checks below can tell whether the camera was written.
    scene.camera->orthographicSize = 9;

    scene.root->EnableCameraBlackEdge(false, false);
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "EnableLeft:False"));
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "EnableTop:False"));
    EXPECT_FALSE(Shown(left));
    EXPECT_FALSE(Shown(scene.sizer->m_rightObj));
    EXPECT_FLOAT_EQ(scene.camera->orthographicSize, 9);  // both off: the camera is not touched

    scene.root->EnableCameraBlackEdge(true, true);
    EXPECT_TRUE(logs.Has(engine::LogType::Log, "EnableLeft:True"));
    // The old image is destroyed only when the frame ends.
    Step();
    EXPECT_TRUE(left->IsDestroyed());  // made again, not shown again
    EXPECT_TRUE(Shown(scene.sizer->m_leftObj));
    EXPECT_FLOAT_EQ(scene.camera->orthographicSize, 3.75f);

    // Only top and bottom wanted on a wide screen: left and right hidden, the size still set.
    scene.camera->orthographicSize = 9;
    // This screen needs no top or bottom image, so none is made though they are wanted; the left
    // and right images are hidden but not destroyed.
    scene.root->EnableCameraBlackEdge(false, true);
    EXPECT_FALSE(Shown(scene.sizer->m_leftObj));
    EXPECT_TRUE(engine::IsAlive(scene.sizer->m_leftObj));
    EXPECT_FALSE(scene.sizer->m_topObj);
    EXPECT_FLOAT_EQ(scene.camera->orthographicSize, 3.75f);

    // Showing and hiding without sizing again.
    scene.root->DisplayBlackImage(true, false);
    EXPECT_TRUE(Shown(scene.sizer->m_leftObj));
    EXPECT_TRUE(Shown(scene.sizer->m_rightObj));
    scene.root->DisplayBlackImage(false, true);
    EXPECT_FALSE(Shown(scene.sizer->m_rightObj));

    // A fit with no margin makes nothing and keeps the pair there is.
    engine::Screen::SetResolution(2048, 1536);
    scene.sizer->ResizeOrthographicSize();
    auto top = scene.sizer->m_topObj;
    ASSERT_TRUE(Shown(top));
    engine::Screen::SetResolution(1334, 750);
    scene.sizer->ResizeOrthographicSize();
    // The step lets a pending destruction happen, so the same pointer, still shown afterwards,
    // proves that the pair was not replaced.
    Step();
    EXPECT_EQ(scene.sizer->m_topObj, top);
    EXPECT_TRUE(Shown(top));
}

TEST_F(UIRoot, PerspectiveCameraGetsTheFarPlaneAndFieldOfViewGoesThrough) {
    Boot(1334, 750, true, false);
    Step();
    EXPECT_FLOAT_EQ(scene.camera->farClipPlane, 2000);
    EXPECT_FLOAT_EQ(scene.camera->orthographicSize, 3.75f);
    scene.root->SetFieldOfView(35);
    EXPECT_FLOAT_EQ(scene.camera->fieldOfView, 35);
}

TEST_F(UIRoot, WithoutTheSizerTheRootsEdgeMembersDoNothing) {
    Boot(2436, 1125, false);
    Step();
    scene.root->EnableCameraBlackEdge(true, true);
    scene.root->DisplayBlackImage(true, true);
    scene.root->SetFieldOfView(10);
    EXPECT_FALSE(logs.Contains("EnableLeft:"));
    // The root needs the sizer even for the field of view, although it has its own camera pointer;
    // without it the value stays at 60.
    EXPECT_FLOAT_EQ(scene.camera->fieldOfView, 60);
}

TEST_F(UIRoot, SizerWithoutScalerOrCameraStopsWithAnErrorAndLeavesTheCamera) {
    engine::Screen::SetResolution(2436, 1125);
    std::shared_ptr<engine::Camera> camera;
    FrameDriver driver([&] {
        camera = engine::GameObject::Create("Cam")->AddComponent<engine::Camera>();
        auto lone = engine::GameObject::Create("Lone", true);
        lone->AddComponent<CameraSize>()->camera = camera;  // no UI root anywhere
    });
    driver.Step();
    EXPECT_TRUE(logs.Contains("CameraSize: the UI root UIRoot2d with its canvas scaler does not exist"));
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5);

    // Cleared so that the first error does not count below. Exactly one exception may follow, so
    // the sizer without a root must not report again in the next frame.
    logs.Clear();
    auto ui = engine::GameObject::Create("UIRoot", true);
    ui->AddComponent<engine::CanvasScaler>()->referenceResolution = {1334, 750};
    ui->AddComponent<UIRoot2d>();
    auto sizer = ui->AddComponent<CameraSize>();  // no camera
    driver.Step();
    EXPECT_EQ(logs.Count(engine::LogType::Exception), 1);
    EXPECT_TRUE(logs.Contains("CameraSize: the camera is not set"));
    EXPECT_FALSE(sizer->m_leftObj);
}

TEST_F(UIRoot, WakeRegistersAndKeepsTheRootCameraAndEventSystemAcrossLoads) {
    engine::SceneManager::AddScene("First", [&] { scene.Build(); });
    engine::SceneManager::AddScene("Next", [] { engine::GameObject::Create("NextThing"); });
    frames = std::make_unique<FrameDriver>();
    // An ordinary object as the counterpart: the load has to destroy it while the three components
    // survive.
    auto leftBehind = engine::GameObject::Create("LeftBehind");
    Step();
    EXPECT_EQ(UIRoot2d::GetInstance(), scene.root);
    engine::SceneManager::LoadScene("Next");
    Step();
    Step();
    EXPECT_TRUE(engine::GameObject::Find("NextThing"));
    EXPECT_TRUE(leftBehind->IsDestroyed());
    // The root, the camera and the event system sit on three separate root objects, so keeping the
    // UI root's object alone would not save the other two.
    for (const auto& c : std::initializer_list<std::shared_ptr<engine::Component>>{scene.root, scene.camera, scene.events})
        EXPECT_TRUE(engine::IsAlive(c)) << c->GetName();
}

TEST_F(UIRoot, GetInstanceSearchesTheSceneWhenTheRegisteredRootIsGone) {
    frames = std::make_unique<FrameDriver>();
    EXPECT_EQ(UIRoot2d::GetInstance(), nullptr);
    auto first = engine::GameObject::Create("A", true)->AddComponent<UIRoot2d>();
    auto second = engine::GameObject::Create("B", true)->AddComponent<UIRoot2d>();
    EXPECT_EQ(UIRoot2d::GetInstance(), second);  // the later wake replaces the earlier
    engine::Object::DestroyImmediate(second->gameObject());
    // The registered root is gone, so the search has to find the other one, which had lost its
    // registration to the later wake.
    EXPECT_EQ(UIRoot2d::GetInstance(), first);  // found among the loaded objects
    engine::Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(UIRoot2d::GetInstance(), nullptr);
}

TEST_F(UIRoot, BlackCoverAndDebugConsoleSwitches) {
    Boot(1334, 750);
    scene.root->SetBlack(true);
    EXPECT_TRUE(scene.root->black->activeSelf());
    scene.root->SetBlack(false);
    EXPECT_FALSE(scene.root->black->activeSelf());
    const std::pair<std::optional<std::string>, bool> marks[] = {
        {"1", true}, {"true", false}, {"01", false}, {"", false}, {std::nullopt, false}, {"1 ", false}};
    for (const auto& [mark, shown] : marks) {
        // Switched on first in each round, so that a mark expected to hide the console has to
        // change something.
        scene.root->SetDebugMode("1");
        scene.root->SetDebugMode(mark);
        EXPECT_EQ(scene.root->debugConsole->activeSelf(), shown) << mark.value_or("(null)");
    }
}

TEST_F(UIRoot, TimersCountEndsOfFramesFixedStepsAndGameSeconds) {
    Boot(1334, 750);
    Step();
    std::vector<std::string> calls;
    auto note = [&](const char* what) { return Std::Action0::FromFunction([&calls, what] { calls.push_back(what); }); };
    scene.root->WaitForEndFrameCallBack(0, note("end0"));
    scene.root->WaitForFixedUpdateCallBack(-1, note("fixed-1"));
    EXPECT_EQ(calls, (std::vector<std::string>{"end0", "fixed-1"}));  // inside the call
    calls.clear();
    // With one fixed step per frame the order follows from the counts: sec0 in the first frame,
    // end2 at the end of the second, fixed3 in the third. Unlike the counts of 0 and below above,
    // a wait of 0 seconds does not call back before the method returns.
    scene.root->WaitForEndFrameCallBack(2, note("end2"));
    scene.root->WaitForFixedUpdateCallBack(3, note("fixed3"));
    scene.root->WaitForSecondCallBack(0.5f, note("sec0.5"));
    scene.root->WaitForSecondCallBack(0, note("sec0"));
    scene.root->WaitForEndFrameCallBack(1, nullptr);  // unset: ends without a call
    frames->Step(0.02f);  // fixed steps of 0.02 s: one
    EXPECT_EQ(calls, (std::vector<std::string>{"sec0"}));
    frames->Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sec0", "end2"}));
    frames->Step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sec0", "end2", "fixed3"}));
    // 0.5 s is 25 frames of 0.02 s and three have passed; the bound of 30 keeps a timer that never
    // fires from hanging the test.
    for (int i = 0; i < 30 && calls.size() < 4; ++i) frames->Step(0.02f);
    EXPECT_EQ(calls.back(), "sec0.5");
    EXPECT_GE(engine::Time::time(), 0.5f);
}

TEST_F(UIRoot, TimersStopWithTheRootsObject) {
    Boot(1334, 750);
    Step();
    int calls = 0;
    scene.root->WaitForEndFrameCallBack(1, Std::Action0::FromFunction([&] { ++calls; }));
    scene.root->WaitForSecondCallBack(0, Std::Action0::FromFunction([&] { ++calls; }));
    // Both waits are pending when the object is switched off, and switching it on again must not
    // take them up: the count stays 0 over all six frames.
    scene.ui->SetActive(false);
    frames->Steps(3);
    scene.ui->SetActive(true);
    frames->Steps(3);
    EXPECT_EQ(calls, 0);
}

// Gives each capture test its own folder as the persistent data path, against which CaptureScreen
// resolves its file names. The path is set before a test calls Boot.
class UIRootCapture : public UIRoot {
protected:
    void SetUp() override {
        UIRoot::SetUp();
        engine::Application::SetPersistentDataPath(dir.str());
    }
    TempDir dir;
};

TEST_F(UIRootCapture, ReplacesTheFileAndCallsBackAfterThreeEndsOfFrames) {
    Boot(6, 4);
    Step();
    // Left half red, right half blue; the top row white.
    engine::FrameBuffer::Fill([](int x, int y) {
        // The frame buffer counts y from the bottom, so y = 3 is the top of the four rows and
        // becomes row 0 of the decoded picture.
        if (y == 3) return engine::Color(1, 1, 1);
        return x < 3 ? engine::Color(1, 0, 0) : engine::Color(0, 0, 1);
    });
    const auto file = dir.Write("shot.png", "old bytes");
    int called = 0;
    scene.root->CaptureScreen("shot.png", Std::Action0::FromFunction([&] { ++called; }));
    EXPECT_FALSE(std::filesystem::exists(file));  // deleted before the first wait
    Step();
    Step();
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(std::filesystem::exists(file));  // written after the second wait
    Step();
    EXPECT_EQ(called, 1);

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 26u);
    // In a PNG, 8 signature bytes, 4 of length, 4 of type, 4 of width, 4 of height and 1 of bit
    // depth come before this one: 25 in all, so index 25 is the colour type.
    EXPECT_EQ(png[25], 2);  // RGB, no alpha
    engine::Image image;
    std::string error;
    ASSERT_TRUE(engine::DecodeImage(png.data(), png.size(), image, error)) << error;
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    // The decoded pixels have four bytes each. For x = 5 in row 3 the index is (3 x 6 + 5) x 4 =
    // 92, and the range ends before 95, which takes red, green and blue without alpha.
    auto pixel = [&](int x, int row) { return std::vector<uint8_t>(&image.rgba[(row * 6 + x) * 4], &image.rgba[(row * 6 + x) * 4 + 3]); };
    EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{255, 255, 255}));  // upright: the top row first
    EXPECT_EQ(pixel(0, 3), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(pixel(5, 3), (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(logs.Count(engine::LogType::Error), 0);
}

TEST_F(UIRootCapture, AnUnwritablePathIsAnErrorLineAndNoCall) {
    Boot(4, 4);
    Step();
    int called = 0;
    // Two different failures: a folder stands where the first file should go, and the parent
    // folder of the second does not exist.
    std::filesystem::create_directories(dir / "taken");
    scene.root->CaptureScreen("taken", Std::Action0::FromFunction([&] { ++called; }));
    scene.root->CaptureScreen("missing/shot.png", Std::Action0::FromFunction([&] { ++called; }));
    // More than the three ends of frames a good capture needs, so a callback would have come by
    // now.
    frames->Steps(5);
    EXPECT_EQ(called, 0);
    EXPECT_THAT(logs.Messages(), ::testing::Contains(::testing::HasSubstr("taken: it is a folder")));
    EXPECT_THAT(logs.Messages(), ::testing::Contains(::testing::HasSubstr("UIRoot2d.CaptureScreen: cannot write " +
                                                                          (dir / "missing/shot.png").string())));
    // Clearing the way for the new file must not remove a folder of that name.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
}

// CameraMatch takes the screen size at its first use, once per process: one size per test.
TEST(CameraMatch, WideScreenNarrowsTheViewportCentred) {
    engine::Screen::SetResolution(2436, 1125);
    FrameDriver frames;
    auto go = engine::GameObject::Create("Cam");
    auto cam = go->AddComponent<engine::Camera>();
    go->AddComponent<Orv::CameraMatch>();
    // Both rates are height over width: 1125 / 2436 = 0.4618 for the screen and 750 / 1334 =
    // 0.5622 for the design. The viewport keeps 0.4618 / 0.5622 = 0.8214 of the width, and half of
    // the remaining 0.1786 is x = 0.0893.
    EXPECT_NEAR(Orv::CameraMatch::Statics().ScreenRate, 0.4618f, 1e-4);
    EXPECT_NEAR(Orv::CameraMatch::Statics().DevelopRate, 0.5622f, 1e-4);
    EXPECT_NEAR(cam->rect().width, 0.8214f, 1e-4);
    EXPECT_NEAR(cam->rect().x, 0.0893f, 1e-4);
    EXPECT_EQ(cam->rect().y, 0);
    EXPECT_EQ(cam->rect().height, 1);
    // A later screen change changes nothing: the rates are fixed.
    engine::Screen::SetResolution(2048, 1536);
    auto other = engine::GameObject::Create("Other");
    auto cam2 = other->AddComponent<engine::Camera>();
    other->AddComponent<Orv::CameraMatch>();
    EXPECT_EQ(cam2->rect(), cam->rect());
}

TEST(CameraMatch, TallScreenLowersTheViewportCentred) {
    engine::Screen::SetResolution(2048, 1536);
    FrameDriver frames;
    LogCapture logs;
    auto go = engine::GameObject::Create("Cam");
    auto cam = go->AddComponent<engine::Camera>();
    go->AddComponent<Orv::CameraMatch>();
    // The screen rate is 1536 / 2048 = 0.75, above the design's 0.5622, so the height gives way:
    // 0.5622 / 0.75 = 0.7496, with half of the rest, 0.1252, below.
    EXPECT_NEAR(cam->rect().height, 0.7496f, 1e-4);
    EXPECT_NEAR(cam->rect().y, 0.1252f, 1e-4);
    EXPECT_EQ(cam->rect().x, 0);
    EXPECT_EQ(cam->rect().width, 1);
    engine::GameObject::Create("NoCamera")->AddComponent<Orv::CameraMatch>();
    EXPECT_TRUE(logs.Contains("CameraMatch: the object NoCamera has no camera"));
}

TEST(AutoSetAnchorPosForIphonex, InsetsOnTheTwoNotchedSizesOnly) {
    // offsetMin is the lower left corner and offsetMax the upper right, so a negative offsetMax
    // moves inwards. Landscape gives 88 at both sides and 42 below; portrait gives 750 x 0.0541872
    // = 40.64 above and below. The third size leaves the panel reaching 50 to each side of its
    // anchor.
    struct Case {
        int w, h;
        Vector2 offsetMin, offsetMax;
    } cases[] = {
        {2436, 1125, {88, 42}, {-88, 0}},
        {1125, 2436, {0, 750 * 0.0541872f}, {0, -750 * 0.0541872f}},
        {2400, 1080, {-50, -50}, {50, 50}},  // unchanged
    };
    FrameDriver frames;
    auto canvasObject = engine::GameObject::Create("Canvas", true);
    auto canvas = canvasObject->AddComponent<engine::Canvas>();
    canvasObject->AddComponent<engine::CanvasScaler>()->referenceResolution = {1334, 750};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        engine::Screen::SetResolution(c.w, c.h);
        auto go = engine::GameObject::Create("Panel", true);
        // Switched off before the component is added, so that its wake waits until mCanvas is set.
        go->SetActive(false);
        go->AddComponent<AutoSetAnchorPosForIphonex>()->mCanvas = canvas;
        go->SetActive(true);  // wakes
        auto rect = RectOf(go);
        EXPECT_NEAR(rect->offsetMin().x, c.offsetMin.x, 1e-3);
        EXPECT_NEAR(rect->offsetMin().y, c.offsetMin.y, 1e-3);
        EXPECT_NEAR(rect->offsetMax().x, c.offsetMax.x, 1e-3);
        EXPECT_NEAR(rect->offsetMax().y, c.offsetMax.y, 1e-3);
    }
}
