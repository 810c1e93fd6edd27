// Layered 2D characters on screen: the player's camera and render texture, plays and motions
// before and after its start, the character's draw through the canvas and world matrices,
// motions cached, repeated and replaced, and the failures the components meet.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "FacadeContent.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/RenderTexture.h"
#include "engine/ui/Graphic.h"
#include "layered2d/Model.h"
#include "layered2d/Motion.h"
#include "presentation/Live2dModel.h"

using Orv::Live2dModel;
using Orv::Live2dPlayer;

namespace {

using facadetest::Json;
using testsupport::AssetRef;

// The canvas is taller than it is wide, so the draw test can tell that the larger side, 1000, sets
// the scale. Two textures are declared, which leaves one slot for a path that does not load.
const char* kModel = R"({"canvas": {"width": 800, "height": 1000}, "textureCount": 2,
    "parameters": [{"id": "ANGLE", "min": -30, "max": 30}, {"id": "ARM", "min": 0, "max": 10}]})";
// One second from 0 to 30, and half a second from 0 to 10 on the other parameter.
const char* kIdle = R"({"duration": 1, "curves": [{"parameter": "ANGLE", "keys": [[0, 0], [1, 30]]}]})";
const char* kWave = R"({"duration": 0.5, "curves": [{"parameter": "ARM", "keys": [[0, 0], [0.5, 10]]}]})";

// The root object carries a single Live2dModel whose serialized fields come from the caller. An
// empty object gives a component with no mocFile named.
Json Character(const std::string& name, const Json& fields) {
    return Json{{"root", {{"name", name}, {"components", Json::array({{{"type", "Live2dModel"}, {"fields", fields}}})}}}};
}

// The sources are built into a second directory and the results read into memory, so the returned
// map does not depend on the temporary directory still being there.
std::map<std::string, std::string> Package() {
    testsupport::TempDir dir;
    // The "src/" prefix keeps the sources apart from "out", so only built files are collected
    // below.
    auto write = [&](const std::string& rel, const std::string& bytes) { dir.Write("src/" + rel, bytes); };
    write("Live2d/Hero.bundle/model.json", kModel);
    // mocFile points at the model.json of the same bundle. Of the two texture paths only tex0 has
    // a file behind it.
    write("Live2d/Hero.bundle/Hero.template.json",
          Character("Hero", {{"mocFile", AssetRef("model", "", "text")},
                             {"texturePathes", {"Live2d/tex0", "Live2d/missing"}},
                             {"modelOffset", {0.5, -1, 0}}})
              .dump());
    write("Live2d/Bare.bundle/Bare.template.json", Character("Bare", Json::object()).dump());
    // This model file exists and is valid JSON, but its canvas is a number instead of an object,
    // so it fails later than a missing file would.
    write("Live2d/Broken.bundle/model.json", R"({"canvas": 3})");
    write("Live2d/Broken.bundle/Broken.template.json", Character("Broken", {{"mocFile", AssetRef("model", "", "text")}}).dump());
    // The root has no components: an instance can be made from it, but Play then finds no
    // Live2dModel.
    write("Live2d/Plain.template.json", Json{{"root", {{"name", "Plain"}}}}.dump());
    write("Live2d/tex0.png", facadetest::Bytes(testsupport::MakePng(8, 8)));
    write("Live2d/idle.json", kIdle);
    write("Live2d/wave.json", kWave);
    // Unlike "Live2d/none", which is not in the package, this file is found and then fails to
    // parse. The two failures are logged differently.
    write("Live2d/bad.json", "not a motion");
    facadetest::Build((dir / "src").string(), (dir / "out").string());
    auto files = facadetest::FilesBelow(dir / "out");
    files["Lua64/App/Main.lua"] = "function Main() end";
    return files;
}

class Live2d : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(Package());
        app->Step();
        // CallGlobal can only call functions, so this helper lets `Set` store a C++ object in a
        // Lua global whose name is an argument.
        app->Run("function __set(k, v) _G[k] = v end");
    }
    // Call this before MakePlayer: the player looks for the main camera when it wakes. Its
    // orthographic size is passed on to the player's own camera and becomes the scale of the
    // character.
    std::shared_ptr<engine::Camera> MainCamera(float size = 3.75f) {
        auto go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        auto cam = go->AddComponent<engine::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = size;
        return cam;
    }
    // The RawImage goes on first, so it is already present when the player wakes. AddComponent
    // wakes the player at once, but its start waits for the next step, which is what lets tests
    // act between the two.
    std::shared_ptr<Live2dPlayer> MakePlayer() {
        auto go = engine::GameObject::Create("Portrait", true);
        raw = go->AddComponent<engine::ui::RawImage>();
        return go->AddComponent<Live2dPlayer>();
    }
    template <class T>
    void Set(const char* name, const T& v) {
        app->State().CallGlobal("__set", name, v);
    }
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<engine::ui::RawImage> raw;
};

// The value comes from the last draw, so it changes only once a step has drawn the model. The
// model file must have loaded, and `at` throws for an id that was not drawn.
float Param(const Live2dModel& m, const char* id) { return m.model()->lastDraw().values.at(id); }

}  // namespace

TEST_F(Live2d, ThePlayerWakesWithItsCameraAndRenderTextureAndReplaysAnEarlyPlayThenMotion) {
    MainCamera(5.0f);
    auto player = MakePlayer();
    auto cam = player->camera();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->gameObject()->GetName(), "Live2dCamera");
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->farClipPlane, 200);
    // Taken from the main camera, which was given 5 here instead of the default 3.75.
    EXPECT_EQ(cam->orthographicSize, 5.0f);
    ASSERT_TRUE(player->renderTexture());
    EXPECT_EQ(cam->targetTexture(), player->renderTexture());
    EXPECT_EQ(player->renderTexture()->width(), 750);
    EXPECT_EQ(player->renderTexture()->height(), 750);
    EXPECT_EQ(player->renderTexture()->depth(), 0);
    EXPECT_EQ(player->renderTexture()->format(), engine::RenderTextureFormat::ARGB32);

    // Before the start: remembered, in this order.
    player->Play("Live2d/Hero");
    player->UpdateMotion("Live2d/idle");
    // Nothing is created before the start: the calls are only stored, and the image stays empty.
    EXPECT_EQ(player->model(), nullptr);
    EXPECT_EQ(raw->texture(), nullptr);
    app->Step();
    ASSERT_TRUE(player->started());
    // x and y follow modelPosition and z is cameraDepth, as the script test below shows by
    // changing both.
    EXPECT_EQ(cam->transform()->localPosition(), engine::Vector3(0, 0, -1500));
    auto model = player->model();
    ASSERT_TRUE(model);
    EXPECT_EQ(player->lastPath(), "Live2d/Hero");
    EXPECT_EQ(raw->texture(), player->renderTexture());
    auto t = model->transform();
    // The scale is the camera's orthographic size on each axis.
    EXPECT_EQ(t->localScale(), engine::Vector3(5, 5, 5));
    // This is modelPosition (0, 0, -1335) plus the template's modelOffset (0.5, -1, 0). The
    // character is then 165 units in front of the camera at -1500, inside its far plane of 200.
    EXPECT_EQ(t->localPosition(), engine::Vector3(0.5f, -1, -1335));
    // The idle motion is the current one; it plays from the model's first render.
    ASSERT_TRUE(model->motion());
    EXPECT_EQ(model->cachedMotionCount(), 1u);
}

TEST_F(Live2d, TheCharacterDrawsOncePerCameraThroughTheCanvasAndWorldMatrices) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    player->Play("Live2d/Hero");
    app->Step();  // the model starts and draws
    auto model = player->model();
    // The component exists as soon as Play returns, but the loaded model behind it appears only
    // with its start, hence the step above.
    ASSERT_TRUE(model && model->model());
    const auto& m = *model->model();
    // Texture 0 loaded; texture 1's path does not load and stays unset.
    ASSERT_EQ(model->textureFiles().size(), 2u);
    EXPECT_TRUE(model->textureFiles()[0]);
    EXPECT_FALSE(model->textureFiles()[1]);
    EXPECT_EQ(m.texture(0), model->textureFiles()[0]);
    EXPECT_EQ(m.texture(1), nullptr);
    // Two cameras (the main one and the player's): two draws a frame.
    const int before = m.drawCount();
    app->Step();
    EXPECT_EQ(m.drawCount(), before + 2);
    EXPECT_EQ(player->renderTexture()->renderCount() > 0, true);
    // The canvas square (side 1000, the larger of 800 and 1000) spans -1..1 scaled by 3.75 about
    // the character's position; canvas y grows downwards.
    const auto& drawn = m.lastDraw().matrix;
    const engine::Vector3 at{0.5f, -1, -1335};
    // Only x and y are compared; the depth of the transformed point is not checked.
    auto expect = [&](engine::Vector3 canvas, engine::Vector3 world) {
        const engine::Vector3 got = drawn.MultiplyPoint(canvas);
        EXPECT_NEAR(got.x, world.x, 1e-3f);
        EXPECT_NEAR(got.y, world.y, 1e-3f);
    };
    // Canvas x 0 becomes (0 - 500) / 500 = -1 and canvas y 0 becomes +1 because y is flipped.
    // Scaled by 3.75 and moved by (0.5, -1), the corner lands at (-3.25, 2.75).
    expect({0, 0, 0}, at + engine::Vector3(-3.75f, 3.75f, 0));
    expect({1000, 1000, 0}, at + engine::Vector3(3.75f, -3.75f, 0));
    // The centre of the 1000 square lands on the character's position, not the centre of the 800
    // wide canvas: canvas x 400 would fall 0.75 to the left of it.
    expect({500, 500, 0}, at);
}

TEST_F(Live2d, ASingleMotionRepeatsAndAKnownMotionWaitsForTheRunningOneToFinish) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    player->Play("Live2d/Hero");
    app->Step();
    auto model = player->model();
    ASSERT_TRUE(model->model());
    player->UpdateMotion("Live2d/idle");  // new: starts at once
    const int starts = model->motionQueue()->startCount();
    EXPECT_EQ(starts, 1);
    // 30 frames are 0.5 s, half of idle's one second, so ANGLE is near 15. One frame moves it by
    // 0.5, and the tolerance of 1 allows for two frames of offset.
    app->Steps(30, 1.0f / 60);
    EXPECT_NEAR(Param(*model, "ANGLE"), 15, 1.0f);
    // 66 frames make 1.1 s, so the repeat is about 0.1 s old and ANGLE is back near 3. Without the
    // repeat it would not have fallen below 10.
    app->Steps(36, 1.0f / 60);  // past its end: started again
    EXPECT_GT(model->motionQueue()->startCount(), starts);
    EXPECT_LT(Param(*model, "ANGLE"), 10);

    player->UpdateMotion("Live2d/wave");  // new: replaces idle at once
    auto wave = model->motion();
    EXPECT_EQ(model->motionQueue()->running(), wave);
    // motion() changes at once to the motion asked for, while the queue's running() keeps the old
    // one until it ends. The two differ in between.
    player->UpdateMotion("Live2d/idle");  // known: waits until wave has finished
    auto idle = model->motion();
    EXPECT_NE(idle, wave);
    EXPECT_EQ(model->motionQueue()->running(), wave);
    // 20 frames are 0.33 s, short of wave's 0.5 s.
    app->Steps(20, 1.0f / 60);
    EXPECT_EQ(model->motionQueue()->running(), wave);
    // 35 frames are 0.58 s, so wave has ended and the waiting idle has taken over.
    app->Steps(15, 1.0f / 60);
    EXPECT_EQ(model->motionQueue()->running(), idle);
    // Three requests, two files: the second request for idle reused the cached motion.
    EXPECT_EQ(model->cachedMotionCount(), 2u);

    // A motion that does not load: the running one plays to its end and is not repeated.
    testsupport::LogCapture logs;
    player->UpdateMotion("Live2d/none");
    // The request clears the current motion even though nothing replaces it, and this is what
    // stops the repeat later.
    EXPECT_EQ(model->motion(), nullptr);
    player->UpdateMotion("Live2d/bad");
    EXPECT_EQ(model->motion(), nullptr);
    EXPECT_EQ(model->cachedMotionCount(), 2u);
    // One error for two failed requests: the absent file logs none, the unreadable one logs its
    // parse failure.
    EXPECT_EQ(logs.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(logs.Contains("'Live2d/bad': the motion file is not JSON"));
    // 70 frames are 1.17 s, longer than idle's full second, so it ends wherever it stood when the
    // requests came.
    app->Steps(70, 1.0f / 60);
    EXPECT_EQ(model->motionQueue()->running(), nullptr);
}

TEST_F(Live2d, PlayKeepsTheSameCharacterAndAFailedPlayRemovesTheOldOne) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    player->Play("Live2d/Hero");
    // Once the player has started, Play creates the character immediately, with no step in
    // between.
    auto first = player->model();
    // Emptying the image makes it visible that the second Play assigns the texture again although
    // it keeps the character.
    raw->SetTexture(nullptr);
    player->Play("Live2d/Hero");
    EXPECT_EQ(player->model(), first);
    EXPECT_EQ(raw->texture(), player->renderTexture());  // set again

    player->Play("Live2d/Nowhere");
    player->UpdateMotion("Live2d/wave");  // no character on show: nothing happens
    // `first` still holds the old component, so its cache can be read to show that the motion did
    // not reach it.
    EXPECT_EQ(first->cachedMotionCount(), 0u);
    // The old character is gone only after a step, not on return from Play.
    app->Step();
    EXPECT_FALSE(engine::IsAlive(first));
    // A failed Play leaves lastPath as it was, which decides what the next call with the old path
    // does.
    EXPECT_EQ(player->lastPath(), "Live2d/Hero");
    // The old path equals the remembered one: nothing is shown, and UpdateMotion does nothing.
    player->Play("Live2d/Hero");
    EXPECT_FALSE(engine::IsAlive(player->model()));
    EXPECT_NO_THROW(player->UpdateMotion("Live2d/idle"));

    // A template whose root has no Live2dModel raises after its instance was made.
    Set("player", player);
    EXPECT_NE(app->ErrorOf(R"(player:Play("Live2d/Plain"))").find("has no Live2dModel"), std::string::npos);
    EXPECT_EQ(player->lastPath(), "Live2d/Hero");
}

TEST_F(Live2d, AnUpdateMotionAloneBeforeTheStartIsNotReplayed) {
    MainCamera();
    auto player = MakePlayer();
    // An early motion is replayed only together with an early Play. With no path stored, it is
    // dropped at the start.
    player->UpdateMotion("Live2d/idle");
    app->Step();
    EXPECT_TRUE(player->started());
    EXPECT_EQ(player->model(), nullptr);
    player->Play("Live2d/Hero");
    app->Step();
    // The dropped motion does not reappear for a character shown later either.
    EXPECT_EQ(player->model()->motion(), nullptr);
}

TEST_F(Live2d, WithoutAMainCameraThePlayerNeverStartsAndOnlyRemembersPlay) {
    // The capture has to exist before the player, since the message is logged during the wake
    // inside MakePlayer.
    testsupport::LogCapture logs;
    auto player = MakePlayer();
    EXPECT_TRUE(logs.Contains("Live2dPlayer on 'Portrait': there is no main camera"));
    EXPECT_EQ(player->camera(), nullptr);
    player->Play("Live2d/Hero");
    // Several steps show that the start is not merely late: the stored Play is never carried out.
    app->Steps(3);
    EXPECT_FALSE(player->started());
    EXPECT_EQ(player->model(), nullptr);
    EXPECT_EQ(raw->texture(), nullptr);
}

TEST_F(Live2d, AModelWithoutAUsableFileDrawsNothingButStillCachesMotions) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    for (const char* path : {"Live2d/Bare", "Live2d/Broken"}) {
        // A fresh capture for each path keeps the counts separate, so each failure must report
        // exactly once.
        testsupport::LogCapture logs;
        player->Play(path);
        auto model = player->model();
        ASSERT_TRUE(model) << path;
        model->UpdateMotion("Live2d/idle");  // before its start: waits in m_motion
        app->Steps(2);
        EXPECT_EQ(model->model(), nullptr) << path;
        EXPECT_EQ(model->cachedMotionCount(), 1u);
        // The sum accepts either log type, so the test fixes the number of reports and not how
        // each failure is raised.
        EXPECT_EQ(logs.Count(engine::LogType::Error) + logs.Count(engine::LogType::Exception), 1) << path;
    }
}

TEST_F(Live2d, AMotionAskedForBeforeTheModelStartedStartsAtItsFirstRender) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    player->Play("Live2d/Hero");
    auto model = player->model();
    // This goes straight to the component, before the step that starts it, so there is no queue
    // yet to play the motion.
    model->UpdateMotion("Live2d/wave");
    EXPECT_EQ(model->motionQueue(), nullptr);
    app->Step();
    ASSERT_TRUE(model->motionQueue());
    // The start creates the queue and the first render hands it the stored motion, both within one
    // step.
    EXPECT_EQ(model->motionQueue()->running(), model->motion());
}

TEST_F(Live2d, DestroyingThePlayerTakesItsCameraAndCharacterAndReleasesTheTexture) {
    MainCamera();
    auto player = MakePlayer();
    app->Step();
    player->Play("Live2d/Hero");
    app->Step();
    // These shared pointers are taken first, so the objects can still be questioned after the
    // player is gone.
    auto cam = player->camera();
    auto model = player->model();
    auto texture = player->renderTexture();
    EXPECT_TRUE(texture->IsCreated());
    engine::Object::Destroy(player->gameObject());
    app->Step();
    EXPECT_FALSE(engine::IsAlive(cam));
    EXPECT_FALSE(engine::IsAlive(model));
    // The texture object is still held here; what has gone is the resource it had created.
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(Live2d, ScriptsReachThePlayersAndModelsMembers) {
    MainCamera();
    auto player = MakePlayer();
    Set("player", player);
    // The script edits the values before the start, which reads them then. The Play and
    // UpdateMotion calls are stored and replayed by the step that follows.
    app->Run(R"(
        assert(player.cameraDepth == -1500 and player.textureSize == 750)
        assert(player.modelPosition.z == -1335)
        player.cameraDepth = -1400
        player.modelPosition = Vector3.New(1, 2, -1300)
        player:Play("Live2d/Hero")
        player:UpdateMotion("Live2d/wave")
    )");
    app->Step();
    // x and y come from the new modelPosition, z from the new cameraDepth; the -1300 places the
    // character, not the camera.
    EXPECT_EQ(player->camera()->transform()->localPosition(), engine::Vector3(1, 2, -1400));
    auto model = player->model();
    ASSERT_TRUE(model);
    Set("model", model);
    // A Lua table assigned to texturePathes reads back as an array with Length and indices from 0,
    // not as the table itself.
    app->Run(R"(
        local paths = model.texturePathes
        assert(paths.Length == 2 and paths[0] == "Live2d/tex0", tostring(paths[0]))
        assert(model.mocFile ~= nil)
        assert(model.modelOffset.x == 0.5)
        model.modelOffset = Vector3.New(0, 0, 0)
        model.texturePathes = {"a"}
        assert(model.texturePathes.Length == 1)
        model:UpdateMotion("Live2d/idle")
        assert(tostring(model):find("Live2dModel"))
    )");
    // Wave from the replayed call and idle from the script.
    EXPECT_EQ(model->cachedMotionCount(), 2u);
}
