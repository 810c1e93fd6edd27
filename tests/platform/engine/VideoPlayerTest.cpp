// The video player: clips and url movies (package entries holding a video description) on the
// unscaled clock, the loop point (wrapping or stopping), frames and their events, sources
// replacing each other, and movies that do not load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/assets/DataAssets.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;
using namespace testsupport;

namespace {

// Tallies what one player reports. The handlers write here by reference, so an Events object must
// stay alive for as long as its player can raise events.
struct Events {
    int loops = 0, started = 0, prepared = 0;
    std::vector<std::string> errors;
    std::vector<int64_t> frames;
};

std::shared_ptr<VideoPlayer> MakePlayer(Events& ev, bool onCamera = false) {
    auto go = GameObject::Create("Movie");
    std::shared_ptr<Camera> cam;
    // The camera is added before the player so that it is already on the object when the player
    // arrives; the first test expects targetCamera to be that camera.
    if (onCamera) cam = go->AddComponent<Camera>();
    auto p = go->AddComponent<VideoPlayer>();
    p->loopPointReached = VideoPlayer::EventHandler::FromFunction([&ev](std::shared_ptr<VideoPlayer>) { ++ev.loops; });
    p->started = VideoPlayer::EventHandler::FromFunction([&ev](std::shared_ptr<VideoPlayer>) { ++ev.started; });
    p->prepareCompleted = VideoPlayer::EventHandler::FromFunction([&ev](std::shared_ptr<VideoPlayer>) { ++ev.prepared; });
    // An error without a message is stored as an empty string, so the size of errors still counts
    // every report.
    p->errorReceived = VideoPlayer::ErrorEventHandler::FromFunction(
        [&ev](std::shared_ptr<VideoPlayer>, std::optional<std::string> m) { ev.errors.push_back(m.value_or("")); });
    p->frameReady = VideoPlayer::FrameReadyEventHandler::FromFunction(
        [&ev](std::shared_ptr<VideoPlayer>, int64_t f) { ev.frames.push_back(f); });
    return p;
}

}  // namespace

TEST(VideoPlayer, AClipPlaysOnTheUnscaledClockAndStopsAtItsLoopPoint) {
    FrameDriver frames;
    Events ev;
    auto p = MakePlayer(ev, true);
    EXPECT_EQ(p->targetCamera, p->gameObject()->GetComponent<Camera>());
    EXPECT_EQ(p->renderMode, VideoRenderMode::CameraFarPlane);
    // With no clip set there is no current frame, and -1 keeps that apart from frame 0, the first
    // one.
    EXPECT_EQ(p->frame(), -1);
    // One second at 10 frames a second, hence the 10 frames expected from frameCount below.
    p->SetClip(std::make_shared<VideoClip>(1.0, 64, 32, 10.0));
    EXPECT_EQ(p->source(), VideoSource::VideoClip);
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(ev.started, 1);
    // Play prepares the movie itself: the event arrives although nothing asked for preparation
    // separately.
    EXPECT_EQ(ev.prepared, 1);
    Time::setTimeScale(0);  // a paused game does not pause a movie
    frames.Steps(5, 0.1f);
    // Five steps of 0.1 s give 0.5 s, and 0.5 * 10 is frame 5. The time is compared with a
    // tolerance because 0.1f is not exact.
    EXPECT_NEAR(p->time(), 0.5, 1e-5);
    EXPECT_EQ(p->frame(), 5);
    EXPECT_EQ(p->frameCount(), 10u);
    frames.Steps(5, 0.1f);
    // Ten steps reach the full second. Without looping the player stops there, so the five further
    // steps must not report the loop point again.
    EXPECT_EQ(ev.loops, 1);
    EXPECT_FALSE(p->isPlaying());
    frames.Steps(5, 0.1f);
    EXPECT_EQ(ev.loops, 1);
    // The time scale is global, so it goes back to 1 for whatever runs next.
    Time::setTimeScale(1);
}

TEST(VideoPlayer, ALoopingMovieWrapsAndReachesItsLoopPointEveryPass) {
    FrameDriver frames;
    Events ev;
    auto p = MakePlayer(ev);
    p->SetClip(std::make_shared<VideoClip>(0.5, 8, 8, 30.0));
    p->isLooping = true;
    p->sendFrameReadyEvents = true;
    p->Play();
    frames.Steps(12, 0.1f);  // 1.2 s: two passes
    // The loop point is passed at 0.5 s and 1.0 s. Wrapping keeps the overshoot, so 1.2 s leaves
    // the time at 0.2 instead of restarting from 0.
    EXPECT_EQ(ev.loops, 2);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NEAR(p->time(), 0.2, 1e-4);
    // Stops the test here if no frame was reported, since front() on an empty vector is undefined.
    ASSERT_FALSE(ev.frames.empty());
    EXPECT_EQ(ev.frames.front(), 3);  // 0.1 s at 30 frames a second
    // Pause holds the time; Play resumes (a start again); Play while playing is no start.
    p->Play();
    EXPECT_EQ(ev.started, 1);
    p->Pause();
    frames.Steps(3, 0.1f);
    EXPECT_NEAR(p->time(), 0.2, 1e-4);
    p->Play();
    EXPECT_EQ(ev.started, 2);
    p->Stop();
    // Stop rewinds to the start, where Pause kept the 0.2 s.
    EXPECT_EQ(p->time(), 0);
    EXPECT_FALSE(p->isPlaying());
}

TEST(VideoPlayer, AUrlNamesAPackageEntryHoldingAVideoDescription) {
    TempDir dir;
    WriteZip(dir / "game.apk", {{"assets/", ""},
                                {"assets/Movies/intro.video.json", R"({"length": 0.3, "width": 16, "height": 9})"},
                                {"assets/Movies/broken.video.json", R"({"length": "long"})"}});
    // The second argument is the folder inside the package that streamingAssetsPath() stands for,
    // so "/Movies/intro.video.json" after that path finds the entry
    // "assets/Movies/intro.video.json".
    Application::SetPackage((dir / "game.apk").string(), "assets/");
    FrameDriver frames;
    Events ev;
    auto p = MakePlayer(ev);
    p->SetUrl(Application::streamingAssetsPath() + "/Movies/intro.video.json");
    EXPECT_EQ(p->source(), VideoSource::Url);
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_NEAR(p->length(), 0.3, 1e-9);
    // The description gives no frame rate, so this is the default.
    EXPECT_EQ(p->frameRate(), 30);
    frames.Steps(4, 0.1f);
    EXPECT_EQ(ev.loops, 1);

    // A clip set now replaces the url as the source, and the other way round.
    p->SetClip(std::make_shared<VideoClip>(2.0, 8, 8, 30.0));
    EXPECT_EQ(p->source(), VideoSource::VideoClip);
    p->Play();
    p->SetUrl(Application::streamingAssetsPath() + "/Movies/intro.video.json");
    // Replacing the source stops the clip that was playing; the new movie waits for its own Play.
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->source(), VideoSource::Url);

    // Four ways to fail: an entry the package lacks, an entry whose length is a text, a missing
    // file outside the package, and an empty url.
    struct Case {
        std::string url;
        const char* reason;
    } cases[] = {{Application::streamingAssetsPath() + "/Movies/none.video.json", "cannot open"},
                 {Application::streamingAssetsPath() + "/Movies/broken.video.json", "cannot play"},
                 {(dir / "nowhere.video.json").string(), "cannot open"},
                 {"", "no url"}};
    for (const auto& c : cases) {
        // A new capture and a cleared error list for each case, so the counts of one below cannot
        // include an earlier failure.
        LogCapture logs;
        ev.errors.clear();
        p->SetUrl(c.url);
        p->Play();
        EXPECT_FALSE(p->isPlaying()) << c.url;
        EXPECT_EQ(logs.Count(LogType::Error), 1) << c.url;
        // Must hold before errors[0] is read, so it ends the test instead of only recording a
        // failure.
        ASSERT_EQ(ev.errors.size(), 1u) << c.url;
        EXPECT_NE(ev.errors[0].find(c.reason), std::string::npos) << ev.errors[0];
    }
}

TEST(VideoPlayer, PlayWithoutAClipIsAnErrorAndADisabledPlayerStops) {
    FrameDriver frames;
    Events ev;
    auto p = MakePlayer(ev);
    LogCapture logs;
    p->Play();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(logs.Count(LogType::Error), 1);
    EXPECT_EQ(ev.errors.size(), 1u);
    p->SetClip(std::make_shared<VideoClip>(5.0, 8, 8, 30.0));
    p->Play();
    // Moves the movie off its start, so that the zero time after disabling shows a rewind and not
    // a movie that never ran.
    frames.Step(0.5f);
    p->SetEnabled(false);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->time(), 0);
    // Time and frame seeks stay inside the movie.
    p->SetTime(99);
    // A seek past the end lands on the length, 5 s, and one before the start lands on 0. Both work
    // although the player is disabled.
    EXPECT_EQ(p->time(), 5);
    p->SetFrame(30);
    // Frame 30 at 30 frames a second is 1 s.
    EXPECT_NEAR(p->time(), 1.0, 1e-9);
    p->SetTime(-1);
    EXPECT_EQ(p->time(), 0);
}
