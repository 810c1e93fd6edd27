// Movies for scripts: the movie component on a camera's object, PlayByUrl and Play, the end
// routine one frame end after the end or a skip (once per ending), looping passes, and the
// movies and objects that are missing.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "LogCapture.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/assets/DataAssets.h"
#include "engine/video/VideoPlayer.h"
#include "presentation/MoviePlayBehaviour.h"

namespace {

// Skips the movie in its late update once the player has stopped: in the frame it ended.
class SkipWhenEnded : public engine::Behaviour {
public:
    std::shared_ptr<MoviePlayBehaviour> movie;
    // Limits the component to a single Skip, as endPending may still hold in a later frame.
    bool done = false;

protected:
    void LateUpdate() override {
        // The liveness check comes first because the movie is destroyed after its end while this
        // object goes on updating. endPending covers the gap between the end of the playback and
        // the end routine, and a Skip made there could cause a second callback.
        if (!done && engine::IsAlive(movie) && movie->endPending()) {
            done = true;
            movie->Skip();
        }
    }
};

class Movie : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(std::map<std::string, std::string>{
            {"Lua64/App/Main.lua", "function Main() end"},
            {"Movies/intro.video.json", R"({"length": 0.5, "width": 64, "height": 36})"},
            {"Movies/outro.video.json", R"({"length": 2, "width": 64, "height": 36})"},
        });
        app->Step();
        // The Lua counter is never reset within a test, so later checks expect running totals.
        app->Run(R"(
            function __set(k, v) _G[k] = v end
            ends = 0
            function countEnd() ends = ends + 1 end
        )");
    }
    // The camera is added before the behaviour because the wake looks for it on the same object.
    // Each call points the Lua global `movie` at the new component, and the object is returned
    // even when its wake failed.
    std::shared_ptr<MoviePlayBehaviour> Make(bool withCamera = true) {
        auto go = engine::GameObject::Create("MovieCamera");
        if (withCamera) go->AddComponent<engine::Camera>();
        auto m = go->AddComponent<MoviePlayBehaviour>();
        app->State().CallGlobal("__set", "movie", m);
        return m;
    }
    int Ends() { return app->Eval<int>("ends"); }
    std::unique_ptr<testsupport::AppHarness> app;
};

}  // namespace

TEST_F(Movie, AMovieByUrlEndsWithItsObjectDestroyedAndTheCallbackFiredOnce) {
    auto m = Make();
    ASSERT_TRUE(m->videoPlayer);
    EXPECT_EQ(m->cam, m->gameObject()->GetComponent<engine::Camera>());
    EXPECT_EQ(m->videoPlayer->aspectRatio, engine::VideoAspectRatio::FitHorizontally);
    EXPECT_EQ(m->videoPlayer->targetCameraAlpha, 1);
    EXPECT_FALSE(m->videoPlayer->isLooping);
    app->Run(R"(
        movie.endMovieCallback = Std.Action(countEnd)
        movie:PlayByUrl("Movies/intro.video.json")
    )");
    // Kept separately, since the movie component is destroyed before the last check.
    auto player = m->videoPlayer;
    EXPECT_TRUE(player->isPlaying());
    app->Steps(20, 0.02f);  // 0.4 s
    EXPECT_EQ(Ends(), 0);
    // 30 steps make 0.6 s, past the 0.5 s length and with frames left for the end routine and the
    // destruction.
    app->Steps(10, 0.02f);
    EXPECT_EQ(Ends(), 1);
    EXPECT_FALSE(engine::IsAlive(m));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(Movie, SkipTwiceOrInTheFrameTheMovieEndsFiresTheCallbackOnce) {
    auto m = Make();
    app->Run(R"(
        movie.endMovieCallback = Std.Action(countEnd)
        movie:PlayByUrl("Movies/outro.video.json")
        movie:Skip()
        movie:Skip()
    )");
    // Skip only schedules the end routine, so a second Skip in the same frame finds one already
    // pending.
    EXPECT_EQ(Ends(), 0);  // at the end of the frame
    app->Step();
    EXPECT_EQ(Ends(), 1);
    EXPECT_FALSE(engine::IsAlive(m));
    // Further frames would reveal a late second callback from the other Skip.
    app->Steps(3);
    EXPECT_EQ(Ends(), 1);

    auto second = Make();
    // The skipper sits on its own object, so it outlives the movie it watches.
    auto skipper = engine::GameObject::Create("Skipper")->AddComponent<SkipWhenEnded>();
    skipper->movie = second;
    app->Run(R"(
        movie.endMovieCallback = Std.Action(countEnd)
        movie:PlayByUrl("Movies/intro.video.json")
    )");
    // 0.8 s runs past the 0.5 s movie, so the natural end and the skip fall in the same frame.
    app->Steps(40, 0.02f);
    EXPECT_TRUE(skipper->done);
    // One from the first movie and one from this, although this one both ended and was skipped.
    EXPECT_EQ(Ends(), 2);
    EXPECT_FALSE(engine::IsAlive(second));
}

TEST_F(Movie, ALoopingMovieFiresAtEveryPassAndSkipLeavesItPlaying) {
    auto m = Make();
    app->Run(R"(
        movie.endMovieCallback = Std.Action(countEnd)
        movie:PlayByUrl("Movies/intro.video.json")
        movie:Loop()
    )");
    // Passes end at 0.5 s and 1.0 s; the third would end at 1.5 s.
    app->Steps(55, 0.02f);  // 1.1 s: two passes
    EXPECT_EQ(Ends(), 2);
    EXPECT_TRUE(engine::IsAlive(m));
    EXPECT_TRUE(m->videoPlayer->isPlaying());
    app->Run("movie:Skip()");
    app->Step(0.02f);
    // The clock is at 1.12 s, before the third pass ends, so this call can come only from the
    // skip.
    EXPECT_EQ(Ends(), 3);
    EXPECT_TRUE(m->videoPlayer->isPlaying());
}

TEST_F(Movie, PlayByUrlRestartsAndPlayNeedsAClip) {
    auto m = Make();
    app->Run(R"(movie:PlayByUrl("Movies/outro.video.json"))");
    app->Steps(10, 0.05f);
    // Ten steps of 0.05 s; a position other than 0 is needed to show that the next PlayByUrl
    // rewinds.
    EXPECT_NEAR(m->videoPlayer->time(), 0.5, 1e-4);
    app->Run(R"(movie:PlayByUrl("Movies/intro.video.json"))");
    EXPECT_EQ(m->videoPlayer->time(), 0);
    EXPECT_NEAR(m->videoPlayer->length(), 0.5, 1e-9);
    EXPECT_TRUE(m->videoPlayer->isPlaying());

    testsupport::LogCapture logs;
    // Play uses inputClip, not the url of the movie already running, and no clip has been set.
    app->Run("movie:Play()");
    EXPECT_TRUE(logs.Has(engine::LogType::Error, "Movie loaded failure!"));
    EXPECT_FALSE(m->videoPlayer->isPlaying());  // the running movie was stopped

    // A clip built in memory is enough for Play; no movie file is involved.
    m->inputClip = std::make_shared<engine::VideoClip>(1.0, 8, 8, 30.0);
    app->Run("assert(movie.inputClip ~= nil); movie:Play()");
    EXPECT_TRUE(m->videoPlayer->isPlaying());
    EXPECT_EQ(m->videoPlayer->clip(), m->inputClip);
}

TEST_F(Movie, AspeActsOnlyAtTheWakeAndWithoutACallbackTheEndOnlyStopsAndDestroys) {
    auto m = Make();
    app->Run(R"(
        assert(movie.aspe == 2)
        movie.aspe = 5
        movie:PlayByUrl("Movies/intro.video.json")
    )");
    // The number 5 reaches the field as Stretch, but the player keeps the 2 it was given at the
    // wake, FitHorizontally.
    EXPECT_EQ(m->aspe, engine::VideoAspectRatio::Stretch);
    EXPECT_EQ(m->videoPlayer->aspectRatio, engine::VideoAspectRatio::FitHorizontally);
    // A number outside the enumeration raises an error in the script.
    EXPECT_NE(app->ErrorOf("movie.aspe = 9"), "");
    app->Steps(30, 0.02f);
    EXPECT_FALSE(engine::IsAlive(m));
    EXPECT_EQ(Ends(), 0);
}

TEST_F(Movie, AMissingMovieIsOneErrorLineAndNoCallback) {
    auto m = Make();
    testsupport::LogCapture logs;
    app->Run(R"(
        movie.endMovieCallback = Std.Action(countEnd)
        movie:PlayByUrl("Movies/none.video.json")
    )");
    EXPECT_EQ(logs.Count(engine::LogType::Error), 1);
    EXPECT_FALSE(m->videoPlayer->isPlaying());
    app->Steps(30, 0.02f);
    EXPECT_EQ(Ends(), 0);
    // With no movie there is no end, so nothing destroys the object by itself; the script has to
    // call StopAndDestroy.
    EXPECT_TRUE(engine::IsAlive(m));
    app->Run("movie:StopAndDestroy()");
    app->Step();
    EXPECT_FALSE(engine::IsAlive(m));
}

TEST_F(Movie, WithoutACameraTheWakeFailsAndEveryCallRaises) {
    testsupport::LogCapture logs;
    auto m = Make(false);
    // The failure is logged during the wake and does not stop AddComponent from returning the
    // component.
    EXPECT_TRUE(logs.Contains("MoviePlayBehaviour on 'MovieCamera' has no camera on its object"));
    EXPECT_EQ(m->videoPlayer, nullptr);
    // Each script-facing call reports the absent player as a Lua error, so a script sees the
    // failure at the point of the call.
    for (const char* call : {"movie:PlayByUrl('Movies/intro.video.json')", "movie:Play()", "movie:Skip()", "movie:Loop()",
                             "movie:StopAndDestroy()"})
        EXPECT_NE(app->ErrorOf(call).find("has no video player"), std::string::npos) << call;
}
