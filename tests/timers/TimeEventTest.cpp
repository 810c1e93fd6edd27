/*
 * Checks how a TimeEvent behaves when its list of timers changes, above all while it is being
 * walked. The parameterised test lets one timer stop, start or clear others in the middle of a
 * pass, then compares who fired in that frame and who is still listed. The other tests cover
 * stopping against clearing the whole beat, and removal from a list that holds a timer twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TimerFixture.h"

using Orv::TimeEvent;
using Orv::Timer;
using Orv::TimerLoop;

namespace {

// Timers A, B, C (period 0, endless) run in that order; on its first firing the actor does
// something to the beat.
struct PassCase {
    std::string name;
    int actor;
    std::function<void(std::vector<std::shared_ptr<Timer>>&)> act;
    std::vector<int> firedInFrame;  // A, B, C, D
    std::vector<int> listedAfter;   // indices into A, B, C, D
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

struct BeatPass : TimerFixture, ::testing::WithParamInterface<PassCase> {};

std::string CaseName(const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; }

}  // namespace

TEST_P(BeatPass, ChangesDuringAPassSkipNoTimerAndReachNewOnes) {
    const PassCase& c = GetParam();
    std::vector<std::shared_ptr<Timer>> timers;
    for (int i = 0; i < 4; ++i) timers.push_back(Counting(0.0f, -1));
    bool acted = false;
    // Reset replaces the counting callback, so the new one has to count the actor's firing itself.
    timers[static_cast<std::size_t>(c.actor)]->Reset(
        [&, actor = c.actor](const std::shared_ptr<Timer>&) {
            ++fired[static_cast<std::size_t>(actor)];
            if (acted) return;
            // Set before acting, so the change to the beat is made only once.
            acted = true;
            c.act(timers);
        },
        0.0f, -1);
    // D is left out; only the case in which A starts it should make it fire.
    for (int i = 0; i < 3; ++i) timers[static_cast<std::size_t>(i)]->Start();

    f.Step();
    EXPECT_EQ(fired, c.firedInFrame);
    std::vector<int> listed;
    for (const auto& t : TimerLoop::Instance()->UpdateBeat()->Timers())
        for (int i = 0; i < 4; ++i)
            if (t == timers[static_cast<std::size_t>(i)]) listed.push_back(i);
    EXPECT_EQ(listed, c.listedAfter);
}

// When B stops A, the list shrinks and C moves from index 2 to 1, yet C must still fire in that
// pass. When A starts D, D fires in the same frame. When B clears the beats, C is not reached.
INSTANTIATE_TEST_SUITE_P(
    Mutations, BeatPass,
    ::testing::Values(
        PassCase{"AStopsItself", 0, [](auto& t) { t[0]->Stop(); }, {1, 1, 1, 0}, {1, 2}},
        PassCase{"BStopsTheEarlierA", 1, [](auto& t) { t[0]->Stop(); }, {1, 1, 1, 0}, {1, 2}},
        PassCase{"AStopsTheLaterB", 0, [](auto& t) { t[1]->Stop(); }, {1, 0, 1, 0}, {0, 2}},
        PassCase{"AStartsD", 0, [](auto& t) { t[3]->Start(); }, {1, 1, 1, 1}, {0, 1, 2, 3}},
        PassCase{"BClearsTheBeats", 1, [](auto&) { TimerLoop::Instance()->ClearAllTimer(); }, {1, 1, 0, 0}, {}}),
    CaseName);

TEST_F(TimerFixture, StopAllLeavesEveryTimerStoppedAndClearAllLeavesThemStartable) {
    std::vector<std::shared_ptr<Timer>> timers;
    for (int i = 0; i < 4; ++i) {
        timers.push_back(Counting(0.0f, -1));
        timers.back()->Start();
    }
    auto beat = TimerLoop::Instance()->UpdateBeat();
    beat->StopAllTimer();
    EXPECT_TRUE(beat->Timers().empty());
    for (auto& t : timers) EXPECT_FALSE(t->IsRunning());

    for (auto& t : timers) t->Start();
    // Clearing empties the list, so the step below fires nothing, but a later Start lists the
    // timers again.
    beat->ClearAllTimer();
    EXPECT_TRUE(beat->Timers().empty());
    f.Step();
    EXPECT_EQ(fired, (std::vector<int>{0, 0, 0, 0}));

    for (auto& t : timers) t->Start();
    f.Step();
    EXPECT_EQ(fired, (std::vector<int>{1, 1, 1, 1}));
}

TEST(TimeEventList, RemovesTheFirstOccurrenceOnlyAndIgnoresStrangers) {
    testsupport::FrameDriver f;
    TimeEvent beat;
    auto a = std::make_shared<Timer>(nullptr, 1.0f, 1);
    auto b = std::make_shared<Timer>(nullptr, 1.0f, 1);
    beat.AddListener(a);
    beat.AddListener(b);
    beat.AddListener(a);
    beat.RemoveListener(a);
    beat.RemoveListener(std::make_shared<Timer>(nullptr, 1.0f, 1));
    // The list a, b, a loses its first a and becomes b, a. The stranger has the same settings, but
    // timers are matched by identity, so its removal changes nothing.
    EXPECT_EQ(beat.Timers(), (TimeEvent::TimerList{b, a}));
}
