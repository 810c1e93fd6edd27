// Sequences: appended and joined tweens on one time line, callbacks, kills with and without
// completion, refused additions.
#include <gtest/gtest.h>

#include <string>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "tween/Sequence.h"

using tween::Ease;
using tween::Sequence;
using tween::Tween;
using tween::TweenCallback;

namespace {

// A sequence of: a (0 -> 1 over 1 s) joined with b (0 -> 2 over 2 s), a callback at 2 s, then
// c (0 -> 1 over 1 s), then a callback at 3 s. Every event lands in `log`.
struct Line {
    // The tween getters, setters and callbacks made below hold references to these floats or a raw
    // `this`, so a Line has to stay at one address while its sequence can still run. Copying one
    // would leave the copy's callbacks writing into the original.
    float a = 0, b = 0, c = 0;
    std::string log;
    std::shared_ptr<Sequence> seq;
    std::shared_ptr<Tween> ta, tb, tc;

    // Wires one float to a tween that leaves two marks in the log: its lower-case name on
    // completion and the upper-case one when killed. A tween that runs out naturally leaves both,
    // completion first, such as "aA".
    std::shared_ptr<Tween> Make(float& v, float end, float duration, char name) {
        auto t = Tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
        t->SetEase(Ease::Linear);
        t->OnComplete(TweenCallback::FromFunction([this, name] { log += name; }));
        // Shifts the letter to upper case: 'b' - 'a' + 'A' gives 'B'.
        t->OnKill(TweenCallback::FromFunction([this, name] { log += static_cast<char>(name - 'a' + 'A'); }));
        return t;
    }
    Line() {
        seq = Sequence::Create();
        ta = Make(a, 1, 1, 'a');
        tb = Make(b, 2, 2, 'b');
        tc = Make(c, 1, 1, 'c');
        // Join places tb at the start of ta, not at its end. The pair therefore occupies 0 to 2 s,
        // the longer of the two, and whatever is appended next goes at 2 s.
        seq->Append(ta).Join(tb);
        seq->AppendCallback(TweenCallback::FromFunction([this] { log += '1'; }));
        seq->Append(tc);
        seq->AppendCallback(TweenCallback::FromFunction([this] { log += '2'; }));
        // The sequence's own marks, 's' and 'S', differ from the tween letters and the callback
        // digits, so one string shows the order of all the events.
        seq->OnComplete(TweenCallback::FromFunction([this] { log += 's'; }));
        seq->OnKill(TweenCallback::FromFunction([this] { log += 'S'; }));
    }
};

class SequenceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each test begins with its own driver.
    testsupport::FrameDriver driver;
    void Steps(int n, float dt) { driver.Steps(n, dt); }
};

}  // namespace

TEST_F(SequenceTest, AppendedAndJoinedTweensRunOnOneTimeLineWithTheCallbacksBetween) {
    Line l;
    // 2 s for the joined pair plus 1 s for c. Had b been appended instead of joined, this would be
    // 4.
    EXPECT_FLOAT_EQ(l.seq->Duration(), 3);
    EXPECT_EQ(Tween::PlayingCount(), 1);  // the sequence drives the three
    // Linear easing makes the values easy to check: a is 0.5 / 1 of the way to 1, b is 0.5 / 2 of
    // the way to 2, so both read 0.5.
    Steps(1, 0.5f);
    EXPECT_FLOAT_EQ(l.a, 0.5f);
    EXPECT_FLOAT_EQ(l.b, 0.5f);  // joined: from the same start
    EXPECT_FLOAT_EQ(l.c, 0);
    // At 1 s a ends, and its kill callback runs right then, without waiting for the sequence,
    // which still has 2 s to go.
    Steps(1, 0.5f);
    EXPECT_FLOAT_EQ(l.a, 1);
    EXPECT_EQ(l.log, "aA");
    Steps(2, 0.5f);  // 2 s: b ends, then the first callback
    EXPECT_FLOAT_EQ(l.b, 2);
    // c begins at exactly 2 s, so it has made no progress yet.
    EXPECT_FLOAT_EQ(l.c, 0);
    EXPECT_EQ(l.log, "aAbB1");
    Steps(1, 0.5f);
    EXPECT_FLOAT_EQ(l.c, 0.5f);
    Steps(1, 0.5f);  // 3 s: c ends, the last callback, then the sequence itself
    EXPECT_FLOAT_EQ(l.c, 1);
    EXPECT_EQ(l.log, "aAbB1cC2sS");
    EXPECT_TRUE(l.seq->IsComplete());
}

// Both cases kill at 1.5 s, when a has already ended ("aA"), b stands at 1.5 and c has not begun.
// Without completion the log gains B, C and S: even the unstarted c gets its kill callback. With
// completion the rest of the line is played in its normal order, including both callbacks and 's',
// before the final 'S'.
TEST_F(SequenceTest, KillingASequenceStopsItsTweensWhereTheyStandOrRunsItToItsEnd) {
    struct Case {
        const char* name;
        bool complete;
        const char* log;
        // Values expected after the kill, and still expected after the further steps.
        float b, c;
    };
    const Case cases[] = {
        // Its tweens stop (their kill callbacks run); its callbacks and completion do not.
        {"without completion", false, "aABCS", 1.5f, 0},
        {"with completion", true, "aAbB1cC2sS", 2, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Line l;
        Steps(3, 0.5f);
        l.seq->Kill(k.complete);
        EXPECT_EQ(l.log, k.log);
        // Two more seconds would carry a live sequence past its end at 3 s, so an unchanged log
        // and unchanged values show that nothing is still being driven.
        Steps(4, 0.5f);
        EXPECT_EQ(l.log, k.log);
        EXPECT_FLOAT_EQ(l.b, k.b);
        EXPECT_FLOAT_EQ(l.c, k.c);
        EXPECT_EQ(l.seq->IsComplete(), k.complete);
        EXPECT_FALSE(l.tb->IsPlaying());
    }
}

// The kill arrives while the sequence is in the middle of its own step. The second callback and
// the tween behind it must not run, but the kill callback must, which gives "1K".
TEST_F(SequenceTest, ACallbackThatKillsItsOwnSequenceSkipsEverythingAfterIt) {
    float v = 0;
    std::string log;
    auto s = Sequence::Create();
    // The sequence stores the callback that kills it, so the callback reaches it through a weak
    // pointer and adds no ownership of its own.
    std::weak_ptr<Sequence> weak = s;
    s->AppendCallback(TweenCallback::FromFunction([&] {
        log += '1';
        weak.lock()->Kill();
    }));
    s->AppendCallback(TweenCallback::FromFunction([&] { log += '2'; }));
    s->Append(Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 1));
    s->OnKill(TweenCallback::FromFunction([&] { log += 'K'; }));
    // 1.5 s is longer than the whole line of 1 s, so a later callback or the tween would have had
    // time to show up.
    Steps(3, 0.5f);
    EXPECT_EQ(log, "1K");
    EXPECT_FLOAT_EQ(v, 0);
    EXPECT_FALSE(s->IsComplete());
}

// With no tween or interval the line has zero length, so a step of 0.01 s is enough to run both
// callbacks in order and then complete.
TEST_F(SequenceTest, ASequenceOfCallbacksOnlyRunsThemAtItsFirstStep) {
    std::string log;
    auto s = Sequence::Create();
    s->AppendCallback(TweenCallback::FromFunction([&] { log += '1'; }));
    s->AppendCallback(TweenCallback::FromFunction([&] { log += '2'; }));
    s->OnComplete(TweenCallback::FromFunction([&] { log += 's'; }));
    // Adding callbacks runs none of them; they wait for a step.
    EXPECT_EQ(log, "");
    Steps(1, 0.01f);
    EXPECT_EQ(log, "12s");
}

TEST_F(SequenceTest, AFixedStepSequenceAdvancesItsTweensAtTheFixedSteps) {
    // 0.125 is a power of two, so sums of fixed steps are exact in floating point.
    engine::Time::setFixedDeltaTime(0.125f);
    float v = 0;
    auto s = Sequence::Create();
    auto t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f);
    t->SetEase(Ease::Linear);
    // The interval shifts the tween to 0.25 s, giving a line of 0.75 s in total.
    s->AppendInterval(0.25f).Append(t);
    // Set on the sequence alone; t follows it because the sequence is what drives t.
    s->SetUpdate(tween::UpdateType::Fixed);
    // 0.1 s is shorter than one fixed step, so nothing advances in this frame.
    Steps(1, 0.1f);
    EXPECT_FLOAT_EQ(v, 0);
    Steps(2, 0.25f);  // four fixed steps: 0.5 s of the line, 0.25 s into the tween
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Four more fixed steps bring the line to 1 s, past its end at 0.75 s.
    Steps(2, 0.25f);
    EXPECT_FLOAT_EQ(v, 1);
    EXPECT_TRUE(s->IsComplete());
}

// Six refusals, one error line each: a tween already owned, null, the sequence itself, an ended
// tween, and then a tween and a callback added after the first step.
TEST_F(SequenceTest, AdditionsThatCannotBeHonouredAreRefusedWithAnErrorLine) {
    testsupport::LogCapture logs;
    auto s = Sequence::Create();
    auto t = Tween::To([] { return 0.0f; }, [](float) {}, 1, 1);
    s->Append(t);
    auto other = Sequence::Create();
    other->Append(t);  // already in a sequence
    other->Append(nullptr);
    other->Join(other);  // itself
    auto ended = Tween::To([] { return 0.0f; }, [](float) {}, 1, 1);
    ended->Kill();
    other->Append(ended);
    // All four additions were refused, so the length is still zero.
    EXPECT_FLOAT_EQ(other->Duration(), 0);
    Steps(1, 0.1f);
    s->Append(Tween::To([] { return 0.0f; }, [](float) {}, 1, 1));  // started
    s->AppendCallback(TweenCallback::FromFunction([] {}));
    // Still the 1 s of t; an accepted second tween would have made it 2.
    EXPECT_FLOAT_EQ(s->Duration(), 1);
    EXPECT_EQ(logs.Count(engine::LogType::Error), 6);
}

TEST_F(SequenceTest, ATweenWhoseTargetDiesStopsAndItsSequenceGoesOn) {
    auto doomed = engine::GameObject::Create("doomed");
    auto kept = engine::GameObject::Create("kept");
    std::string log;
    auto s = Sequence::Create();
    s->Append(Tween::LocalScaleTo(doomed->transform(), {3, 3, 3}, 1));
    s->Join(Tween::LocalScaleTo(kept->transform(), {3, 3, 3}, 1));
    s->AppendCallback(TweenCallback::FromFunction([&] { log += '1'; }));
    // The sequence's own target is the object that survives, so the death of the other one ends
    // just the tween that used it.
    s->SetTarget(kept);
    Steps(1, 0.5f);
    // Keeping this pointer lets the scale be read after the object has been destroyed.
    auto tf = doomed->transform();
    engine::Object::DestroyImmediate(doomed);
    const auto held = tf->localScale();
    // 1.5 s in all, beyond the 1 s line: the surviving tween and the callback finish while the
    // dead target's scale stays as it was.
    Steps(2, 0.5f);
    EXPECT_TRUE(tf->localScale() == held);
    EXPECT_TRUE(kept->transform()->localScale() == engine::Vector3(3, 3, 3));
    EXPECT_EQ(log, "1");
    EXPECT_TRUE(s->IsComplete());
    // Killing a target's tweens reaches a sequence that names it.
    auto again = Sequence::Create();
    again->Append(Tween::LocalScaleTo(kept->transform(), {1, 1, 1}, 1));
    again->SetTarget(kept);
    Steps(1, 0.5f);
    // The count is one, for the sequence; the tween inside it is not counted separately. The
    // finished `s` named the same target and is not counted either.
    EXPECT_EQ(Tween::KillTweensOf(kept.get()), 1);
    EXPECT_FALSE(again->IsPlaying());
    EXPECT_FALSE(again->IsComplete());
}
