// Timelines for scripts: the unit's Switch with its cache and maps, bindings through the
// binding table, the director's play state, the shared maps, and bad input.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "FacadeContent.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/PlayableDirector.h"
#include "engine/Transform.h"
#include "presentation/TimelineUnit.h"

namespace {

using facadetest::Json;

// A track made without clips still gets an empty list, so the document has the same shape either
// way.
Json Track(const std::string& name, Json clips = Json::array()) { return Json{{"name", name}, {"clips", clips}}; }
// A negative duration leaves the asset out altogether, which is how "bare" becomes a clip without
// a playable. Zero would still write one.
Json Clip(const std::string& name, double duration = -1) {
    Json c{{"displayName", name}};
    if (duration >= 0) c["asset"] = Json{{"duration", duration}};
    return c;
}

// Builds a package in memory: the timeline documents are written to a source folder, run through
// the build, and the output is read back into a map of path to content. The start script and the
// binding table are then put into that map directly. An empty table adds no table file at all,
// which is different from a file with bad text.
std::map<std::string, std::string> Package(const std::string& table) {
    testsupport::TempDir dir;
    auto write = [&](const std::string& rel, const Json& doc) { dir.Write("src/TimeLines/" + rel, doc.dump()); };
    write("Intro.playable.json",
          Json{{"duration", 1.0},
               {"tracks", {Track("Hero", {Clip("walk", 0.5), Clip("walk", 2), Clip("bare")}), Track("Camera"),
                           Track("Lost")}}});
    // The second "A" stands between "B" and "C", so a failure on it leaves two tracks taken in and
    // "C" not reached.
    write("Twice.playable.json", Json{{"duration", 1.0}, {"tracks", {Track("A"), Track("B"), Track("A"), Track("C")}}});
    facadetest::Build((dir / "src").string(), (dir / "out").string());
    auto files = facadetest::FilesBelow(dir / "out");
    files["Lua64/App/Main.lua"] = "function Main() end";
    if (!table.empty()) files["Static/timelinecfg.json"] = table;
    return files;
}

// Mixes usable entries with awkward ones. Keys are in other cases than the track names, "lost"
// points to a child that does not exist, and "abc" has no equals sign. In "note", JSON turns the
// two backslashes into one, so the table reader gets a backslash followed by n and makes a line
// break of it.
const char* kTable = R"({"timelineValue": ["HERO=Stage/Actors/Hero", "camera=Stage/Cam", "lost=Stage/Nowhere",
                                           "abc", "a=b=c", "note=line\\none"]})";

class Timeline : public ::testing::Test {
protected:
    // Has to come before Panel and Set: the control reads its table from this package when it
    // wakes, and Set calls the script function defined here.
    void Boot(const std::string& table = kTable) {
        app = std::make_unique<testsupport::AppHarness>(Package(table));
        app->Step();
        app->Run("function __set(k, v) _G[k] = v end");
    }
    // A UI object with the control and the children the table names.
    std::shared_ptr<TimelineCtrl> Panel() {
        auto root = engine::GameObject::Create("Panel", true);
        auto stage = engine::GameObject::Create("Stage", true);
        stage->transform()->SetParent(root->transform());
        auto actors = engine::GameObject::Create("Actors", true);
        actors->transform()->SetParent(stage->transform());
        hero = engine::GameObject::Create("Hero", true);
        hero->transform()->SetParent(actors->transform());
        cam = engine::GameObject::Create("Cam", true);
        cam->transform()->SetParent(stage->transform());
        // The control is added last, when its children are already in place. It wakes inside this
        // call, since the tests read director, helper and table straight afterwards without a
        // step.
        return root->AddComponent<TimelineCtrl>();
    }
    template <class T>
    void Set(const char* name, const T& v) {
        // Hands the value to a script function that stores it as a global, so the test needs no
        // other way to write script globals.
        app->State().CallGlobal("__set", name, v);
    }
    std::unique_ptr<testsupport::AppHarness> app;
    std::shared_ptr<engine::GameObject> hero, cam;
};

}  // namespace

// Only the first equals sign splits, so "a=b=c" gives the key a with the value "b=c". An entry
// without one is dropped. "x=1" and "X=2" meet under the key x and the later one wins, while
// "=root" is kept under an empty key.
TEST(TimelineTable, EntriesSplitAtTheirFirstEqualsWithLowerCasedKeys) {
    auto t = TimelineCtrl::ReadTable({"Hero=Stage/Actors/Hero", "a=b=c", "abc", "x=1", "X=2", "n=a\\nb", "=root"});
    EXPECT_EQ(t, (std::map<std::string, std::string>{
                     {"hero", "Stage/Actors/Hero"}, {"a", "b=c"}, {"x", "2"}, {"n", "a\nb"}, {"", "root"}}));
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{R"({"timelineValue": ["a=b"]})", true}, {"{}", true},      {R"({"timelineValue": null})", true},
                 {"not json", false},                   {"[1]", false},    {R"({"timelineValue": "a=b"})", false},
                 {R"({"timelineValue": [1, "a=b"]})", false}};
    // A missing or null list is accepted as an empty table. A list that is there must hold strings
    // only: a single string in its place or one number among the entries refuses the whole text.
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(JsonData::Parse(c.text)) << c.text;
        } else {
            EXPECT_THROW(JsonData::Parse(c.text), std::runtime_error) << c.text;
        }
    }
}

// Rebind takes each track's name in lower case, looks it up in the table and follows the path down
// from the panel. The track "Hero" finds the key "hero" and ends at Stage/Actors/Hero. Play is
// given a name that matches nothing and must still start the timeline chosen by Switch.
TEST_F(Timeline, SwitchRebindPlayBindsTracksByTheTableAndPlaysTheSwitchedTimeline) {
    Boot();
    auto ctrl = Panel();
    ASSERT_TRUE(ctrl->director);
    EXPECT_EQ(ctrl->helper->director, ctrl->director);
    Set("ctrl", ctrl);
    app->Run(R"(
        ctrl:Switch("Intro")
        ctrl:Rebind("Intro")
        ctrl:Play("AnythingElse")
    )");
    auto& unit = *ctrl->helper;
    auto& d = *ctrl->director;
    ASSERT_TRUE(unit.asset);
    EXPECT_EQ(d.playableAsset, unit.asset);
    EXPECT_EQ(d.state(), engine::PlayableDirector::PlayState::Playing);
    EXPECT_EQ(d.GetGenericBinding(unit.GetTrack<engine::TrackAsset>("Hero")), hero);
    EXPECT_EQ(d.GetGenericBinding(unit.GetTrack<engine::TrackAsset>("Camera")), cam);
    EXPECT_EQ(d.GetGenericBinding(unit.GetTrack<engine::TrackAsset>("Lost")), nullptr);  // no such child
    // Clips: the first of a name wins; a clip without a playable is kept as null; a track
    // without clips has no entry.
    EXPECT_EQ(unit.GetClip<engine::PlayableAsset>("Hero", "walk")->duration(), 0.5);
    EXPECT_TRUE(unit.clips->Get("Hero")->ContainsKey("bare"));
    EXPECT_FALSE(unit.clips->ContainsKey("Camera"));
    // Started just before the failing lookup, so the message checked is the one from GetClip.
    testsupport::LogCapture logs;
    EXPECT_EQ(unit.GetClip<engine::PlayableAsset>("Hero", "run"), nullptr);
    EXPECT_TRUE(logs.Has(engine::LogType::Error, "GetClip Error, Track does not contain clip, trackName: Hero, clipName: run"));
    // The director plays to its duration on the game clock, then stops.
    app->Steps(70);
    // The timeline lasts 1.0 s, so the 70 steps have to add up to more than that for the director
    // to stop by itself.
    EXPECT_EQ(d.state(), engine::PlayableDirector::PlayState::Stopped);
}

// The unit keeps loaded timelines under the exact name asked for, so "Intro" and "intro" take two
// places in the cache though both lead to the same asset. The maps a script gets are the unit's
// own, not copies: what the script sets or removes there changes what the unit sees.
TEST_F(Timeline, TheUnitCachesByTheNameAskedForAndScriptsShareItsMaps) {
    Boot();
    auto ctrl = Panel();
    Set("ctrl", ctrl);
    Set("dir", ctrl->director);
    // Setting "Intro" to nil keeps its key, so removing "intro" leaves a count of 1. The failed
    // "Missing" clears the asset but is not cached, and the three bindings and the director's
    // timeline stay. Remove empties bindings and clips but not the cache. "Twice" sets the asset
    // first, then adds A and B and fails on the second A, which explains the count of 2.
    app->Run(R"(
        local u = TimelineUnit.New()
        assert(TimelineUnit.CreateInstance() == TimelineUnit.CreateInstance())
        assert(TimelineUnit.New() ~= u)
        assert(not pcall(TimelineUnit.New, 1), "New takes no argument")
        local ok, err = pcall(u.Switch, u, "Intro")
        assert(not ok and err:find("before Init", 1, true), tostring(err))
        u:Init(dir)
        u:Switch("Intro")
        local first = u.asset
        u:Switch("intro")       -- another name: a second load, cached under it
        assert(u.playables.Count == 2)
        u:Switch("intro")
        assert(u.asset == u.playables:Get("intro"))
        -- Script writes reach the unit's own cache.
        u.playables:Set("Intro", nil)
        u.playables:Remove("intro")
        assert(u.playables.Count == 1 and not u.playables:ContainsKey("intro"))
        local b = u.bindings:Get("Hero")
        assert(b.streamName == "Hero" and b.sourceObject.kind == "Animation")
        assert(u.bindings:ToTable().Camera ~= nil)
        u:SetBinding("Hero", ctrl.gameObject)
        assert(dir:GetGenericBinding(b.sourceObject) == ctrl.gameObject)
        ok, err = pcall(u.SetBinding, u, "Nobody", ctrl.gameObject)
        assert(not ok and err:find("Nobody", 1, true))
        -- A timeline that does not load leaves everything but the asset.
        u:Switch("Missing")
        assert(u.asset == nil and u.bindings.Count == 3 and dir.playableAsset == first)
        u:Remove()
        assert(u.bindings.Count == 0 and u.clips.Count == 0 and u.playables.Count == 1)
        u:Play() u:pause() assert(dir.state == 2) u:Resume() u:Stop()
        assert(dir.state == 0)
        -- A repeated track name fails midway, the director holding the new timeline.
        ok, err = pcall(u.Switch, u, "Twice")
        assert(not ok and err:find("Key: A", 1, true), tostring(err))
        assert(dir.playableAsset == u.asset and u.bindings.Count == 2)
    )");
}

// A missing file is reported and the wake carries on: the table is empty but the unit is there, so
// the control can still be used.
TEST_F(Timeline, AMissingBindingTableIsLoggedAndLeavesTheTableEmpty) {
    testsupport::LogCapture logs;
    Boot("");  // no table file in the package
    auto ctrl = Panel();
    EXPECT_TRUE(logs.Has(engine::LogType::Error, "fail error!"));
    EXPECT_TRUE(ctrl->langDict().empty());
    EXPECT_TRUE(ctrl->helper);
}

// Here the file exists and is valid JSON, but its list holds a number. That takes another way out
// than a missing file: the error ends the wake and is logged with its own text. The director and
// the unit must be set before the table is read, or they would be missing now.
TEST_F(Timeline, TextNotOfTheTablesFormEndsTheWakeWithTheUnitInPlace) {
    testsupport::LogCapture logs;
    Boot(R"({"timelineValue": [1]})");
    auto ctrl = Panel();
    EXPECT_TRUE(logs.Contains("not a list of strings"));
    EXPECT_FALSE(logs.Has(engine::LogType::Error, "fail error!"));
    EXPECT_TRUE(ctrl->helper && ctrl->director && ctrl->langDict().empty());
    // Rebind then binds nothing.
    ctrl->Switch("Intro");
    // Switch has loaded the timeline, so there are tracks to go through. The count stays 0 because
    // the empty table has no path for any of them.
    ctrl->Rebind("Intro");
    EXPECT_EQ(ctrl->director->bindingCount(), 0);
}
