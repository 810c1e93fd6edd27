/*
 * Runs the pool manager from Lua inside a whole app, with templates loaded by path from a package
 * built for the test. The fixture starts the app and stores the manager in the Lua global pm; the
 * scripts assert on what their calls return, and the C++ side then checks the message log, the
 * counts and the objects. The pools live on when the scripts are restarted, so code after a
 * restart fetches the manager again instead of using the earlier global.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "AppHarness.h"
#include "LogCapture.h"
#include "PoolFixture.h"
#include "TempDir.h"
#include "app/PoolManager.h"
#include "engine/assets/ContentBuilder.h"
#include "skeleton/SkeletonComponents.h"
#include "update/UpdateManager.h"

using pooltest::Count;
using pooltest::Events;
using testsupport::AppHarness;

namespace {

// The package: the entry script, and a bundle "Effects/Spark" holding the template Spark (a
// probe and a skeleton graphic on the root, a probe on its child).
AppHarness::Files PackageFiles() {
    testsupport::TempDir dir;
    // The JSON library reads a braced list of string-keyed pairs as an object and other lists as
    // an array. The extra level of braces around the child and the components is what makes those
    // values arrays.
    const nlohmann::json doc = {
        {"root",
         {{"name", "Spark"},
          {"components",
           {{{"type", "PoolProbe"}},
            {{"type", "SkeletonGraphic"}, {"fields", {{"startingAnimation", "burst"}}}}}},
          {"children", {{{"name", "Child"}, {"components", {{{"type", "PoolProbe"}}}}}}}}}};
    dir.Write("src/Effects/Spark.template.json", doc.dump());
    engine::ContentBuildOptions options;
    options.bundlePrefix = "rawassets/";
    std::string error;
    if (!engine::BuildContent((dir / "src").string(), (dir / "out").string(), options, nullptr, &error))
        throw std::runtime_error(error);
    // The map takes file contents under paths relative to the output folder, written with forward
    // slashes on every platform, so the package does not depend on the temporary folder after the
    // return.
    AppHarness::Files files{{"Lua64/App/Main.lua", "function Main() end"}};
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir / "out"))
        if (file.is_regular_file())
            files[std::filesystem::relative(file.path(), dir / "out").generic_string()] =
                testsupport::TempDir::Read(file.path());
    return files;
}

// The probe type is registered before the app starts because the template names it as a component.
// The message log is shared between tests and is emptied first, while the app is built anew for
// each test.
class PoolScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        pooltest::RegisterProbe();
        Events().clear();
        app = std::make_unique<AppHarness>(PackageFiles());
        app->Run("pm = Orv.PoolManager.Instance");
    }
    void Frames(int n) { app->Steps(n, 0.5f); }

    std::unique_ptr<AppHarness> app;
};

}  // namespace

TEST_F(PoolScriptTest, VariablesReadAndWriteAndInstanceIsReadOnly) {
    // The value 30.5 has an exact binary form, so it can be compared with == on both sides. The
    // pcall shows that assigning to Instance raises an error instead of replacing the manager.
    app->Run(R"(
        assert(pm.logStatus == false and pm.expiredTime == 100 and pm.maxCount == 200 and pm.checkInterval == 5)
        pm.logStatus = true
        pm.expiredTime = 30.5
        pm.maxCount = 12
        pm.checkInterval = 2
        assert(pm.logStatus and pm.expiredTime == 30.5 and pm.maxCount == 12 and pm.checkInterval == 2)
        assert(pm == Orv.PoolManager.Instance)
        assert(not pcall(function() Orv.PoolManager.Instance = nil end))
    )");
    auto pm = Orv::PoolManager::Instance();
    EXPECT_TRUE(pm->logStatus);
    EXPECT_EQ(pm->expiredTime, 30.5);
    EXPECT_EQ(pm->maxCount, 12);
}

TEST_F(PoolScriptTest, PathAndTemplateFormsWarmSpawnAndRelease) {
    testsupport::LogCapture log;
    // The path and the loaded template lead to the same pool: two copies are warmed, one is
    // spawned by each form, and the status line still gives a total of 2. Warming returns the
    // template when it made a pool, and nil when one exists already or nothing loads.
    app->Run(R"(
        local t = pm:WarmPool("Effects/Spark", 2)
        assert(t and t.name == "Spark", "template")
        assert(pm:WarmPool(t, 10) == nil)
        assert(pm:WarmPool("Effects/Missing", 1) == nil)
        assert(pm:SpawnObject("Effects/Missing") == nil)

        local a = pm:SpawnObject("Effects/Spark")
        local b = pm:SpawnObject(t)
        assert(a and b and a ~= b and a.activeSelf)
        assert(pm:Release(a) == true, "release")
        assert(a.activeSelf == false)
        assert(pm:Release(a) == false, "second release")
        assert(pm:ReleaseImmediate(b) == true)
        assert(pm:ReleaseImmediate(t) == false)
        pm:PrintStatus()
    )");
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Object Pool for Prefab: Spark In Use: 0 Total 2"));
    EXPECT_EQ(Count("spawned Spark"), 2);
    EXPECT_EQ(Count("despawned Child"), 2);
}

TEST_F(PoolScriptTest, ReleaseWithSecondsWaitsForThemInUnscaledTime) {
    app->Run(R"(
        copy = pm:SpawnObject("Effects/Spark")
        assert(pm:Release(copy, 1.5))
    )");
    // Scaled time stands still from here on, so the release can come due just by unscaled time. At
    // half a second a frame, 1.5 s is the third frame: still active after two, off after one more.
    engine::Time::setTimeScale(0);
    Frames(2);
    EXPECT_TRUE(app->Eval<bool>("copy.activeSelf"));
    Frames(1);
    EXPECT_FALSE(app->Eval<bool>("copy.activeSelf"));
    // The scale is global and would carry over into later tests. The checks above use EXPECT,
    // which does not leave the function on failure, so this line is still reached.
    engine::Time::setTimeScale(1);
}

TEST_F(PoolScriptTest, AsyncFormsTakePlainFunctionsAndSkipThemWhenNothingLoads) {
    // One bundle serves the three valid requests, and each call returns its own number at once.
    // The callback may be left out, as for idBare.
    app->Run(R"(
        warmed, spawned, missed = nil, nil, false
        idWarm = pm:WarmPoolAsync("Effects/Spark", 3, function(t) warmed = t end)
        idBare = pm:WarmPoolAsync("Effects/Spark", 3)
        idSpawn = pm:SpawnObjectAsync("Effects/Spark", function(go) spawned = go end)
        pm:SpawnObjectAsync("Effects/Missing", function() missed = true end)
        pm:WarmPoolAsync("Effects/Missing", 1, function() missed = true end)
        assert(type(idWarm) == "number" and idBare ~= idWarm and idSpawn ~= idBare)
    )");
    // The bundle is read on a worker: frames with a pause between them until both callbacks came
    // (a generous bound, not a timing expectation), then a few more for anything late.
    for (int i = 0; i < 10000 && !app->Eval<bool>("spawned ~= nil and warmed ~= nil"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app->Step();
    }
    app->Steps(10);
    app->Run(R"(
        assert(warmed and warmed.name == "Spark", "warm callback")
        assert(spawned and spawned.activeSelf and spawned.name == "Spark", "spawn callback")
        assert(not missed, "a missing template calls nothing")
    )");
    // Warmed copies do not count as in use, so the one spawned copy is the whole count.
    auto pm = Orv::PoolManager::Instance();
    EXPECT_EQ(pm->InUseCount(), 1u);
    // The template carries its skeleton graphic into the copies.
    auto copy = app->Eval<std::shared_ptr<engine::GameObject>>("spawned");
    auto graphic = copy->GetComponent<skeleton::SkeletonGraphic>();
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->AnimationName(), "burst");
}

TEST_F(PoolScriptTest, WrongArgumentsAreScriptErrors) {
    // The fourth argument of string.find turns pattern matching off, as the expected texts contain
    // dots. Calling pm.ReleaseImmediate with a dot passes no self, hence the zero arguments, while
    // pm:SpawnObject() does pass self and fails on the missing template.
    app->Run(R"(
        expect = function(fn, text)
          local ok, err = pcall(fn)
          assert(not ok and string.find(tostring(err), text, 1, true), tostring(err))
        end
        expect(function() pm:Release("x") end, "expected, got string")
        expect(function() pm:SpawnObject() end, "invalid arguments to method: Orv.PoolManager.SpawnObject")
        expect(function() pm.ReleaseImmediate() end, "no overload for method takes '0' arguments")
        expect(function() pm:SpawnObjectAsync("Effects/Spark", 5) end, "expected, got number")
    )");
}

TEST_F(PoolScriptTest, ARestartLeavesThePoolsAndAClearedPoolsPendingReleaseDoesNothing) {
    // Moving the copy out from under the manager keeps the periodic check from taking it back
    // silently, so the despawn counted later can come just from the delayed release.
    app->Run(R"(
        kept = pm:SpawnObject("Effects/Spark")
        kept.transform:SetParent(nil)
        pm:Release(kept, 2)
    )");
    auto pm = Orv::PoolManager::Instance();
    // The object is fetched into C++ before the restart, so the test does not need the script
    // global afterwards.
    auto kept = app->Eval<std::shared_ptr<engine::GameObject>>("kept");
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app->Step(0.5f);  // the restart takes its second step at the end of this frame
    app->Run("assert(Orv.PoolManager.Instance:SpawnObject('Effects/Spark'))");
    // The restart frame took 0.5 s and these three take 1.5 s, which brings the release due at
    // exactly 2 s. The copy spawned in between was not released and adds no despawn.
    Frames(3);
    EXPECT_EQ(Count("despawned Spark"), 1);  // the delayed release came through the restart
    EXPECT_TRUE(pm->IsIdle(kept));

    app->Run(R"(
        local pm = Orv.PoolManager.Instance
        again = pm:SpawnObject("Effects/Spark")
        assert(pm:Release(again, 2))
        pm:ClearPool()
    )");
    Orv::UpdateManager::Instance()->PostUpdateFinish();
    app->Step(0.5f);
    Events().clear();
    // Together with the restart frame this makes 2.5 s, past the two seconds of the release whose
    // copy ClearPool destroyed.
    Frames(4);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
    EXPECT_FALSE(engine::IsAlive(kept));
    EXPECT_EQ(pm, Orv::PoolManager::Instance());
    app->Run("assert(Orv.PoolManager.Instance:SpawnObject('Effects/Spark'))");
}
