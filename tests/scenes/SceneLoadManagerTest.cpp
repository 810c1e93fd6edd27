/*
 * Switches scenes through the scene load manager and checks what its callbacks report and on which
 * frame. Scene bundles are built in memory, handed to the app harness as files and loaded before
 * each test, because the engine builds a scene only from a loaded bundle. The callbacks append
 * tagged strings with the frame number to one shared list, so a single comparison covers values,
 * order and timing. Expected frame labels have to be made before stepping, since they count from
 * the current frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "AppHarness.h"
#include "BundleFixture.h"
#include "LogCapture.h"
#include "app/SceneLoadManager.h"
#include "assets/AssetBundleLoader.h"
#include "assets/AssetsUtils.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The package file of a bundle holding one scene with one root object.
std::pair<std::string, std::string> SceneFile(const std::string& logicalPath, const std::string& rootName) {
    // The bundle name and the asset name both come from the logical path, the same path that SetUp
    // later passes to the loader, so the file is found where the loader looks for it.
    const std::string bundle = Orv::AssetBundleLoader::AssetBundleFullName(logicalPath);
    engine::BundleWriter writer(bundle);
    writer.AddJson(engine::AssetKind::Scene, Orv::AssetBundleLoader::AssetName(logicalPath),
                   {{"roots", {testsupport::NodeDoc(rootName)}}});
    const auto bytes = testsupport::BundleBytes(writer);
    return {Orv::AssetBundleLoader::AssetBundlePath(bundle), std::string(bytes.begin(), bytes.end())};
}

std::string Number(float v) {
    char buf[32];
    // Six significant digits without trailing zeros hide the float's rounding error: 0.45f prints
    // as "0.45" and 0.5f as "0.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

class SceneSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::AppHarness::Files files{{"Lua64/App/Main.lua", "function Main() end"}};
        files.insert(SceneFile("Scenes/Battle", "Field"));
        files.insert(SceneFile("Scenes/Town", "Square"));
        app = std::make_unique<testsupport::AppHarness>(files);
        app->Step();
        // Both bundles are loaded up front so that a switch needs only the scene name. The
        // assertion ends the setup at the first bundle that fails, before a test can run on half a
        // fixture.
        for (const char* path : {"Scenes/Battle", "Scenes/Town"})
            ASSERT_TRUE(Orv::AssetsUtils::Loader()->LoadLoadedAssetBundle(path)->assetBundle()) << path;
        manager = SceneLoadManager::Instance();
        // Drops what startup logged, so that a later search can only match messages from the
        // switch under test.
        log.Clear();
    }

    // Callbacks that note "<tag> <value> @<frame>" and "<tag> @<frame>".
    std::shared_ptr<SceneLoadManager::ProcessCallback> Progress(const std::string& tag) {
        return SceneLoadManager::ProcessCallback::FromFunction(
            [this, tag](float v) { calls.push_back(tag + " " + Number(v) + " @" + std::to_string(engine::Time::frameCount())); });
    }
    std::shared_ptr<SceneLoadManager::EndCallBack> End(const std::string& tag) {
        return SceneLoadManager::EndCallBack::FromFunction(
            [this, tag] { calls.push_back(tag + " @" + std::to_string(engine::Time::frameCount())); });
    }
    // Gives the label of a frame relative to now. Call it before stepping: At(2) made on frame 5
    // is "@7", but the same call after a step is "@8".
    std::string At(int framesFromNow) const { return "@" + std::to_string(engine::Time::frameCount() + framesFromNow); }

    // Members are destroyed in reverse order, so the manager reference is released before the app,
    // and the log capture outlives both.
    testsupport::LogCapture log;
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<SceneLoadManager> manager;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(SceneSwitchTest, ProgressRisesToHalfAtFrameEndsAndTheEndFollowsOneFrameLater) {
    EXPECT_EQ(manager->gameObject()->GetName(), "SceneLoadManager");
    EXPECT_EQ(manager->transform()->parent()->gameObject()->GetName(), "GameApplication");
    // Labels are fixed here, while the current frame is still the one in which the switch is
    // requested.
    const std::vector<std::string> frames{At(0), At(1), At(2), At(3), At(4)};
    manager->LoadAsyncScene("Battle", Progress("p"), End("end"));
    EXPECT_THAT(calls, ElementsAre("p 0 " + frames[0])) << "the first value comes inside the call";
    // The end is due four frames after the request; the steps beyond it show that no further
    // callback follows.
    app->Steps(6);
    EXPECT_THAT(calls, ElementsAre("p 0 " + frames[0], "p 0 " + frames[1], "p 0.45 " + frames[2], "p 0.5 " + frames[3],
                                   "end " + frames[4]));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Battle");
    EXPECT_TRUE(engine::GameObject::Find("Field"));
    EXPECT_TRUE(engine::IsAlive(manager)) << "the manager survives the switch under the root";
    EXPECT_EQ(SceneLoadManager::Instance(), manager);
}

TEST_F(SceneSwitchTest, SwitchingToTheActiveSceneOnlyCallsTheEndAtOnce) {
    // Both callbacks may be null; this first switch only brings the scene in and leaves the call
    // list empty.
    manager->LoadAsyncScene("Battle", nullptr, nullptr);
    app->Steps(4);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Battle");
    // Keeps the root object itself. A reload would build a new one, so comparing the pointers at
    // the end proves that the scene was left alone.
    auto field = engine::GameObject::Find("Field");
    const std::string now = At(0);
    manager->LoadAsyncScene("Battle", Progress("p"), End("end"));
    // The end comes inside the call, on the same frame, and no progress value is reported, not
    // even 0.
    EXPECT_THAT(calls, ElementsAre("end " + now));
    app->Steps(4);
    EXPECT_THAT(calls, ElementsAre("end " + now));
    EXPECT_EQ(engine::GameObject::Find("Field"), field) << "nothing was loaded again";
}

TEST_F(SceneSwitchTest, ASecondSwitchSilencesTheFirst) {
    manager->LoadAsyncScene("Battle", Progress("first"), End("first end"));
    app->Step();
    // Whatever the first switch reported up to here is legitimate. Only calls after this count are
    // checked, and from then on none may carry the first tag.
    const std::size_t before = calls.size();
    manager->LoadAsyncScene("Town", Progress("second"), End("second end"));
    app->Steps(8);
    std::vector<std::string> after(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end());
    ASSERT_FALSE(after.empty());
    // A match at position 0 means the string starts with the prefix. Both "second 0.5 @n" and
    // "second end @n" pass, while "first end @n" fails.
    for (const auto& c : after) EXPECT_EQ(c.rfind("second", 0), 0u) << c;
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const auto& c) { return c.rfind("second end", 0) == 0; }), 1);
    // The entry just before the end has to be the final progress value, so the end cannot overtake
    // it.
    EXPECT_EQ(after[after.size() - 2].rfind("second 0.5 ", 0), 0u);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Town");
    EXPECT_TRUE(engine::GameObject::Find("Square"));
}

TEST_F(SceneSwitchTest, ANameTheEngineCannotLoadEndsTheSwitchWithoutCallbacks) {
    struct Case {
        const char* name;
        const char* error;
        bool unloadFirst;
    };
    // Two ways to fail: a name the engine does not know, and a known scene whose bundle is
    // unloaded just before the switch. The loop body handles both alike.
    for (const Case c : {Case{"Nowhere", "Scene 'Nowhere' couldn't be loaded", false},
                         Case{"Town", "Scene 'Town' cannot be built: no loaded asset bundle holds it", true}}) {
        if (c.unloadFirst) Orv::AssetsUtils::Loader()->GetLoadedAssetBundle("Scenes/Town")->Unload(true);
        const std::string active = engine::SceneManager::GetActiveScene().name;
        manager->LoadAsyncScene(c.name, Progress("p"), End("end"));
        app->Steps(5);
        // The list is not cleared between the cases, so it has to stay empty through both. Not
        // even the progress value that a good switch reports inside the call may appear.
        EXPECT_TRUE(calls.empty()) << c.name;
        EXPECT_TRUE(log.Contains(c.error)) << c.name;
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, active) << "the current scene stays";
    }
}

TEST_F(SceneSwitchTest, ProgressValuesNeverExceedHalfAndLaterCallbacksNeedNoProgress) {
    // The callback writes to this local by reference, so the switch has to finish within the steps
    // below, before the vector goes out of scope.
    std::vector<float> values;
    auto progress = SceneLoadManager::ProcessCallback::FromFunction([&](float v) { values.push_back(v); });
    manager->LoadAsyncScene("Town", progress, nullptr);
    app->Steps(6);
    ASSERT_FALSE(values.empty());
    for (float v : values) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 0.5f);
    }
    // Checks that the bound is really reached; the loop alone would also accept a switch that
    // never got past 0.
    EXPECT_FLOAT_EQ(values.back(), 0.5f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Town");
}

TEST_F(SceneSwitchTest, ScriptsPassFunctionsOrTypedCallbacks) {
    // Plain Lua functions are converted to the typed callbacks here. The script reads Instance
    // twice to show that it gets an equal object each time.
    app->Run(R"(
        calls = {}
        local m = SceneLoadManager.Instance
        assert(m == SceneLoadManager.Instance)
        m:LoadAsyncScene("Battle", function(p) calls[#calls + 1] = string.format("%.2f", p) end,
                         function() calls[#calls + 1] = "end" end)
    )");
    app->Steps(6);
    // The same five calls as in the native test: 0 inside the request, 0 again at the first frame
    // end, then 0.45, 0.5 and the end.
    EXPECT_EQ(app->Eval<std::string>("table.concat(calls, ' ')"), "0.00 0.00 0.45 0.50 end");
    // The colon call passes `m` as the first argument, so the pcall with a name and one function
    // counts as three arguments and matches no overload. A callback of the right kind but the
    // wrong signature is refused too. These failed calls come while the valid switch to Town is
    // under way and must not disturb it.
    app->Run(R"(
        calls = {}
        local m = SceneLoadManager.Instance
        m:LoadAsyncScene("Town", Std.Action_float(function(p) calls[#calls + 1] = "p" end), nil)
        local ok, err = pcall(m.LoadAsyncScene, m, "Town", function() end)
        assert(not ok and string.find(err, "no overload for method takes '3' arguments", 1, true), err)
        ok, err = pcall(m.LoadAsyncScene, m, "Town", Std.Action(function() end), nil)
        assert(not ok and string.find(err, "Std.Action<float> expected", 1, true), err)
        ok, err = pcall(function() SceneLoadManager.Instance = nil end)
        assert(not ok)
    )");
    app->Steps(6);
    // No end callback was given, so the last entry is a progress call.
    EXPECT_EQ(app->Eval<std::string>("calls[#calls]"), "p");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Town");
}
