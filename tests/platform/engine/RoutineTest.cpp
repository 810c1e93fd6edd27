/*
 * Checks when coroutines resume and when they end, by having them write into a journal that their
 * host behaviour can share. A small routine notes the frame count before each wait and once at the
 * end, so the number and place of its lines show which waits have passed. The fixture supplies a
 * started host and an empty journal, and each test then steps frames by hand. The order matters: a
 * routine writes its first line inside StartCoroutine, before any further frame.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "Recorder.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using engine::Coroutine;
using engine::GameObject;
using engine::Yield;
using testsupport::FrameDriver;

namespace {

// Both parameters are taken by value because the coroutine outlives the call: the copies live in
// its frame, while references to the caller's temporaries would dangle. A list of n waits writes n
// + 1 lines when it runs to its end.
Coroutine Steps(std::shared_ptr<Journal> j, std::vector<Yield> waits) {
    for (size_t i = 0; i < waits.size(); ++i) {
        j->Add("step" + std::to_string(i) + "@" + std::to_string(engine::Time::frameCount()));
        co_yield waits[i];
    }
    j->Add("done@" + std::to_string(engine::Time::frameCount()));
}

struct RoutineFixture : ::testing::Test {
    FrameDriver f;
    std::shared_ptr<Journal> j = std::make_shared<Journal>();
    std::shared_ptr<Recorder> host;
    void SetUp() override {
        // A fixed step of one second keeps the 0.01 s frames of most tests from reaching a
        // FixedUpdate, which would add lines to the journal.
        engine::Time::setFixedDeltaTime(1.0f);
        host = GameObject::Create("host")->AddComponent<Recorder>(j, "h");
        // This frame gets the host through Awake, OnEnable and Start. Clearing afterwards leaves
        // only what the test itself causes.
        f.Step(0.01f);
        j->lines.clear();
    }
};

}  // namespace

TEST_F(RoutineFixture, FirstStepRunsInsideStartAndNextFrameResumesInTheNextUpdate) {
    host->StartCoroutine(Steps(j, {Yield::NextFrame(), Yield::NextFrame()}));
    EXPECT_EQ(j->Joined(), "step0@1");
    f.Step(0.01f);
    // The routine resumes after the host's Update and before its LateUpdate. The frame count still
    // reads 1 at that point.
    EXPECT_EQ(j->Joined(), "step0@1 h.Update step1@1 h.LateUpdate");
    f.Step(0.01f);
    EXPECT_EQ(j->lines.back(), "h.LateUpdate");
    EXPECT_EQ(j->lines[j->lines.size() - 2], "done@2");
}

TEST_F(RoutineFixture, EndOfFrameRunsAfterTheLatePhase) {
    host->StartCoroutine(Steps(j, {Yield::EndOfFrame()}));
    f.Step(0.01f);
    // The wait began with the count at 1 and ends with it at 2: by the time end-of-frame routines
    // resume, the count has already moved on.
    EXPECT_EQ(j->Joined(), "step0@1 h.Update h.LateUpdate done@2");
}

TEST_F(RoutineFixture, SecondsFollowScaledTimeAndRealtimeIgnoresTheScale) {
    auto scaled = std::make_shared<Journal>();
    auto real = std::make_shared<Journal>();
    host->recordFrames = false;
    engine::Time::setTimeScale(0.5f);
    host->StartCoroutine(Steps(scaled, {Yield::Seconds(0.1f)}));
    host->StartCoroutine(Steps(real, {Yield::RealtimeSeconds(0.1f)}));
    // A journal has two lines once its only wait is over. Here 0.11 s of real time has passed the
    // 0.1 s wait, but 0.055 s of scaled time has not.
    f.Steps(11, 0.01f);  // 0.11 s real, 0.055 s scaled
    EXPECT_EQ(real->lines.size(), 2u);
    EXPECT_EQ(scaled->lines.size(), 1u);
    // 21 frames at half speed make 0.105 s of scaled time, just past the wait.
    f.Steps(10, 0.01f);
    EXPECT_EQ(scaled->lines.size(), 2u);
}

TEST_F(RoutineFixture, WaitUntilAndNestedRoutines) {
    bool flag = false;
    host->recordFrames = false;
    host->StartCoroutine(Steps(j, {Yield::Until([&] { return flag; })}));
    f.Steps(3, 0.01f);
    EXPECT_EQ(j->lines.size(), 1u);
    // The condition captures the local by reference, so the change is seen the next time it is
    // checked, within one frame.
    flag = true;
    f.Step(0.01f);
    EXPECT_EQ(j->lines.size(), 2u);

    auto outer = std::make_shared<Journal>();
    auto inner = std::make_shared<Coroutine>(Steps(outer, {Yield::NextFrame()}));
    // The lambda captures nothing and gets its data as parameters. Captures would live in the
    // temporary lambda object, which is gone after this statement, while parameters are kept in
    // the coroutine's frame.
    host->StartCoroutine([](std::shared_ptr<Journal> o, std::shared_ptr<Coroutine> in) -> Coroutine {
        co_yield Yield::Routine(in);
        o->Add("outer resumed");
    }(outer, inner));
    f.Steps(3, 0.01f);
    // The inner routine writes two lines, step0 and done, and the outer one may only continue
    // after both. The assertion guards the index below.
    ASSERT_EQ(outer->lines.size(), 3u);
    EXPECT_EQ(outer->lines[2], "outer resumed");
}

TEST_F(RoutineFixture, RoutinesStopWithTheirBehaviourAndOnDeactivation) {
    host->recordFrames = false;
    auto h = host->StartCoroutine(Steps(j, {Yield::NextFrame(), Yield::NextFrame()}));
    host->gameObject()->SetActive(false);
    // Deactivation ends the routine at once, without waiting for a frame.
    EXPECT_FALSE(h->IsRunning());
    host->gameObject()->SetActive(true);
    auto h2 = host->StartCoroutine(Steps(j, {Yield::NextFrame(), Yield::NextFrame()}));
    engine::Object::Destroy(host->gameObject());
    // Drops the step0 lines written on starting, so a step line found later would mean that a
    // routine resumed after Destroy was called.
    j->lines.clear();
    f.Steps(3, 0.01f);
    EXPECT_FALSE(h2->IsRunning());
    for (auto& l : j->lines) EXPECT_EQ(l.find("step"), std::string::npos) << l;
}

TEST_F(RoutineFixture, ExceptionInARoutineIsLoggedAndEndsIt) {
    testsupport::LogCapture log;
    auto h = host->StartCoroutine([]() -> Coroutine {
        co_yield Yield::NextFrame();
        throw std::runtime_error("routine failed");
    }());
    // The throw comes on the first resume, inside a frame. It must end only the routine and reach
    // the log, not escape from the step.
    f.Steps(2, 0.01f);
    EXPECT_FALSE(h->IsRunning());
    EXPECT_TRUE(log.Has(engine::LogType::Exception, "routine failed"));
}

TEST_F(RoutineFixture, FixedUpdateWaitResumesAfterFixedSteps) {
    engine::Time::setFixedDeltaTime(0.02f);
    // The host's FixedUpdate lines go into the same journal and would spoil the count of three:
    // step0 on starting, then step1 and done.
    host->recordFrames = false;
    host->StartCoroutine(Steps(j, {Yield::FixedUpdate(), Yield::FixedUpdate()}));
    f.Step(0.05f);  // two fixed steps: one wait each
    EXPECT_EQ(j->lines.size(), 3u);
}
