/*
 * Checks helpers that subscribe callbacks to animation states and track entries and keep a record
 * of what they subscribed. An add goes both to the target and to a record list for its kind, with
 * states and entries recorded apart. A clear takes the recorded callbacks off the target it is
 * given and leaves the records as they are, and a set is such a clear followed by an add. The
 * records belong to no single target, so they carry over between states and between tests in one
 * process; the exact counts below need lists that start empty.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "presentation/SpineExtension.h"

using Orv::SpineExtension;
using Kind = SpineExtension::Kind;
using skeleton::AnimationState;
using skeleton::TrackEntry;
using skeleton::TrackEntryDelegate;
using skeleton::TrackEntryEventDelegate;

namespace {

// The bodies are empty because the tests count subscriptions and never raise a notification. Each
// call makes a separate callback that does not equal an earlier one, and the tests that tell
// recorded handlers from direct ones depend on that.
TrackEntryDelegate::Ptr Handler() { return TrackEntryDelegate::FromFunction([](std::shared_ptr<TrackEntry>) {}); }
TrackEntryEventDelegate::Ptr EventHandler() {
    return TrackEntryEventDelegate::FromFunction([](std::shared_ptr<TrackEntry>, std::shared_ptr<skeleton::Event>) {});
}

}  // namespace

// Nothing filters duplicates: the same callback added twice is held twice on the state and twice
// in the record. Clearing must therefore take off both, or one would go on firing.
TEST(SpineExtension, AddingTwiceSubscribesAndRecordsTwiceAndOneClearTakesOutBoth) {
    auto state = std::make_shared<AnimationState>();
    auto f = Handler();
    SpineExtension::Add(state, Kind::Complete, f);
    SpineExtension::Add(state, Kind::Complete, f);
    EXPECT_EQ(state->Complete.Count(), 2u);
    EXPECT_EQ(SpineExtension::RecordCount(false, Kind::Complete), 2u);
    SpineExtension::Clear(state, Kind::Complete);
    EXPECT_EQ(state->Complete.Count(), 0u);
    EXPECT_EQ(SpineExtension::RecordCount(false, Kind::Complete), 2u);  // records stay
}

// Matching is by callback, not by where it was recorded. Adding f through a makes it known for all
// states, so clearing b removes the f that was subscribed there directly, while a keeps both of
// its handlers until it is cleared itself.
TEST(SpineExtension, AClearReachesRecordsFromAnyStateAndLeavesOtherHandlers) {
    auto a = std::make_shared<AnimationState>();
    auto b = std::make_shared<AnimationState>();
    auto f = Handler();
    auto direct = Handler();
    SpineExtension::Add(a, Kind::Start, f);
    a->Start.Add(direct);  // subscribed without the helpers
    b->Start.Add(f);       // the same callback, subscribed directly on another state
    SpineExtension::Clear(b, Kind::Start);
    EXPECT_EQ(b->Start.Count(), 0u);  // it equals a recorded one
    EXPECT_EQ(a->Start.Count(), 2u);
    SpineExtension::Clear(a, Kind::Start);
    EXPECT_EQ(a->Start.Count(), 1u);
    // A count of 1 does not say which handler is left, so the remaining entry is compared with the
    // direct one.
    EXPECT_EQ(a->Start.Handlers()->entries().front(), direct->entries().front());
}

TEST(SpineExtension, ClearAllEventEmptiesEveryKindOnTheStateAndOnEachCurrentEntry) {
    auto state = std::make_shared<AnimationState>();
    auto entry0 = state->SetAnimation(0, "idle", true);
    // The gap is deliberate: walking the tracks must step over an empty one and still reach track
    // 2.
    auto entry2 = state->SetAnimation(2, "blink", false);  // track 1 stays empty
    // Each target gets its own callback for each kind. That puts one End record on the state side
    // and two on the entry side, which shows that the two sides are kept apart.
    for (Kind k : {Kind::Complete, Kind::Start, Kind::End, Kind::Interrupt, Kind::Dispose}) {
        SpineExtension::Add(state, k, Handler());
        SpineExtension::Add(entry0, k, Handler());
        SpineExtension::Add(entry2, k, Handler());
    }
    SpineExtension::AddEvent(state, EventHandler());
    SpineExtension::AddEvent(entry2, EventHandler());
    EXPECT_EQ(state->End.Count(), 1u);
    EXPECT_EQ(entry0->End.Count(), 1u);
    EXPECT_EQ(SpineExtension::RecordCount(true, Kind::End), 2u);  // the entries share one record list

    SpineExtension::ClearAllEvent(state);
    // The casts bring the state and the entries to their common base, as a braced list in a
    // range-for needs elements of one type.
    for (skeleton::Notifications* n : {static_cast<skeleton::Notifications*>(state.get()),
                                       static_cast<skeleton::Notifications*>(entry0.get()),
                                       static_cast<skeleton::Notifications*>(entry2.get())}) {
        EXPECT_EQ(n->Complete.Count() + n->Start.Count() + n->End.Count() + n->Interrupt.Count() + n->Dispose.Count(), 0u);
        EXPECT_EQ(n->Event.Count(), 0u);
    }
    // Only entry2 was given an event handler through the helpers, and its record remains after the
    // clear.
    EXPECT_EQ(SpineExtension::EventRecordCount(true), 1u);
}

// Clear touches its target only when the kind has recorded callbacks. The first call passes
// because no End callback has been recorded for states yet; once one has, the same call throws.
// Add always needs its target, and ClearAllEvent refuses null too.
TEST(SpineExtension, ANullTargetIsRefusedOnlyWhereThereIsSomethingToDo) {
    const SpineExtension::State none;
    EXPECT_NO_THROW(SpineExtension::Clear(none, Kind::End));
    EXPECT_THROW(SpineExtension::Add(none, Kind::End, Handler()), std::invalid_argument);
    SpineExtension::Add(std::make_shared<AnimationState>(), Kind::End, Handler());
    EXPECT_THROW(SpineExtension::Clear(none, Kind::End), std::invalid_argument);
    EXPECT_THROW(SpineExtension::ClearAllEvent(none), std::invalid_argument);
    EXPECT_NO_THROW(SpineExtension::ClearEvent(SpineExtension::Entry()));
}

// On a, f is removed because it was recorded through other, direct stays because it never was, and
// g is added, which leaves two. The record grows by one for g and loses nothing, and other keeps
// its own f.
TEST(SpineExtension, SetClearsEveryRecordedCallbackOfTheKindThenAdds) {
    auto a = std::make_shared<AnimationState>();
    auto other = std::make_shared<AnimationState>();
    auto f = Handler();
    auto g = Handler();
    auto direct = Handler();
    SpineExtension::Add(other, Kind::Interrupt, f);  // recorded from another state
    a->Interrupt.Add(f);
    a->Interrupt.Add(direct);
    // The count is taken just before the call and compared as a difference, so records from
    // elsewhere do not disturb it.
    const auto before = SpineExtension::RecordCount(false, Kind::Interrupt);
    SpineExtension::Set(a, Kind::Interrupt, g);
    EXPECT_EQ(a->Interrupt.Count(), 2u);  // direct and g
    EXPECT_EQ(SpineExtension::RecordCount(false, Kind::Interrupt), before + 1);
    EXPECT_EQ(other->Interrupt.Count(), 1u);

    // Event callbacks have a delegate type of their own and so their own pair of helpers. The rule
    // is the same: e1 goes out, the new callback comes in, and one is left.
    auto entry = a->SetAnimation(0, "walk", true);
    auto e1 = EventHandler();
    SpineExtension::AddEvent(entry, e1);
    SpineExtension::SetEvent(entry, EventHandler());
    EXPECT_EQ(entry->Event.Count(), 1u);
}

// An entry that has been replaced keeps its callbacks even though the caller still holds it and
// may still get notifications from it. Code that wants those gone has to clear the old entry
// itself.
TEST(SpineExtension, ClearAllEventReachesOnlyTheCurrentEntryOfEachTrack) {
    auto state = std::make_shared<AnimationState>();
    auto old = state->SetAnimation(0, "idle", true);
    SpineExtension::Add(old, Kind::Complete, Handler());
    auto current = state->SetAnimation(0, "run", true);  // replaces: old is no longer current
    SpineExtension::Add(current, Kind::Complete, Handler());
    SpineExtension::ClearAllEvent(state);
    EXPECT_EQ(current->Complete.Count(), 0u);
    EXPECT_EQ(old->Complete.Count(), 1u);
}
