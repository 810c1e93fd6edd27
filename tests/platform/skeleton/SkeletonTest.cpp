/*
 * Tests animation states directly, then through the components that own them. The first tests
 * record notifications as text lines, so a single comparison checks both which ones were raised
 * and their order. The component tests follow when a state is made, kept, replaced or cleared, and
 * how a template's settings reach its copies. The last test drives the game clock through
 * FrameDriver and checks completions against durations given in JSON.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "skeleton/AnimationState.h"
#include "skeleton/SkeletonComponents.h"

using skeleton::AnimationState;
using skeleton::TrackEntry;
using skeleton::TrackEntryDelegate;

namespace {

// Each notification of the state and of the first entry it starts, recorded as
// "<source> <kind> <animation>".
struct Recorder {
    std::vector<std::string> lines;
    // The callback keeps a plain pointer to this recorder, so the recorder must still exist
    // whenever a watched notification is raised.
    TrackEntryDelegate::Ptr Of(const std::string& what) {
        return TrackEntryDelegate::FromFunction(
            [this, what](std::shared_ptr<TrackEntry> e) { lines.push_back(what + " " + e->AnimationName()); });
    }
    void Watch(skeleton::Notifications& n, const std::string& source) {
        n.Start.Add(Of(source + " start"));
        n.Interrupt.Add(Of(source + " interrupt"));
        n.End.Add(Of(source + " end"));
        n.Dispose.Add(Of(source + " dispose"));
    }
};

}  // namespace

TEST(AnimationState, ANewAnimationInterruptsEndsAndDisposesTheCurrentOneEntryFirst) {
    AnimationState state;
    Recorder rec;
    rec.Watch(state, "state");
    auto idle = state.SetAnimation(0, "idle", true);
    // The entry can only be watched once SetAnimation has returned it, after its start was raised.
    // That is why the expected list has "state start idle" but no entry line for it.
    rec.Watch(*idle, "entry");
    EXPECT_TRUE(idle->Loop);
    state.SetAnimation(0, "run", false);
    // For each kind the entry's own listeners run before the state's, and the old entry is fully
    // disposed before "run" starts. The new entry is not watched, so only the state reports its
    // start.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"state start idle", "entry interrupt idle", "state interrupt idle",
                                                   "entry end idle", "state end idle", "entry dispose idle",
                                                   "state dispose idle", "state start run"}));
    EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "run");
}

TEST(AnimationState, ClearingATrackEndsItsEntryAndKeepsTheTrackEmpty) {
    AnimationState state;
    state.SetAnimation(2, "wave", false);
    // Using track 2 on an empty state creates slots 0 to 2, hence a count of 3 with null in the
    // unused ones.
    EXPECT_EQ(state.TracksCount(), 3);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
    Recorder rec;
    rec.Watch(state, "state");
    state.ClearTrack(2);
    state.ClearTrack(7);  // no such track: nothing
    // Clearing raises no interrupt, since nothing replaces the entry. There is no start line
    // because the recorder was attached after "wave" began.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"state end wave", "state dispose wave"}));
    EXPECT_EQ(state.TracksCount(), 3);
    EXPECT_EQ(state.GetCurrent(2), nullptr);
    EXPECT_THROW(state.SetAnimation(-1, "x", false), std::out_of_range);
}

TEST(Notification, RemoveTakesOutOneOccurrenceOfAnEqualCallback) {
    skeleton::Notification<TrackEntryDelegate> n;
    auto a = TrackEntryDelegate::FromFunction([](std::shared_ptr<TrackEntry>) {});
    n.Add(a);
    n.Add(a);
    // A null callback is not stored, so the count stays at the two copies of a.
    n.Add(nullptr);
    EXPECT_EQ(n.Count(), 2u);
    n.Remove(a);
    EXPECT_EQ(n.Count(), 1u);
    // Equality does not look at what the function does: a separately made delegate with the same
    // empty body matches nothing.
    n.Remove(TrackEntryDelegate::FromFunction([](std::shared_ptr<TrackEntry>) {}));  // not equal: nothing
    EXPECT_EQ(n.Count(), 1u);
}

TEST(SkeletonComponents, AStateIsMadeAtTheWakeAndAgainOnlyWhenClearedOrOverwritten) {
    testsupport::FrameDriver f;
    auto go = engine::GameObject::Create("Hero", true);
    auto graphic = go->AddComponent<skeleton::SkeletonGraphic>();
    EXPECT_TRUE(graphic->IsValid());
    EXPECT_EQ(graphic->AnimationState()->TracksCount(), 0);  // no starting animation

    // The state already exists by now, so these fields take effect only when a later Initialize
    // builds a new one.
    graphic->startingAnimation = "idle";
    graphic->startingLoop = true;
    auto first = graphic->AnimationState();
    // The argument says whether to overwrite: false keeps an existing state, true replaces it with
    // one that plays the starting animation.
    graphic->Initialize(false);
    EXPECT_EQ(graphic->AnimationState(), first);
    graphic->Initialize(true);
    ASSERT_NE(graphic->AnimationState(), first);
    EXPECT_EQ(graphic->AnimationState()->GetCurrent(0)->AnimationName(), "idle");
    EXPECT_TRUE(graphic->AnimationState()->GetCurrent(0)->Loop);
    graphic->Clear();
    EXPECT_FALSE(graphic->IsValid());
    // After Clear there is no state to keep, so even false builds one.
    graphic->Initialize(false);
    EXPECT_TRUE(graphic->IsValid());
}

TEST(SkeletonComponents, TheAnimationNamePlaysOnTrackZeroAndNoneClearsIt) {
    testsupport::FrameDriver f;
    auto go = engine::GameObject::Create("Enemy");
    auto anim = go->AddComponent<skeleton::SkeletonAnimation>();
    // Set before the name, because the entry is started with the loop value held at that moment.
    anim->loop = true;
    anim->SetAnimationName("walk");
    auto entry = anim->AnimationState()->GetCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->AnimationName(), "walk");
    EXPECT_TRUE(entry->Loop);
    anim->SetAnimationName("walk");  // unchanged: the entry stays
    EXPECT_EQ(anim->AnimationState()->GetCurrent(0), entry);
    anim->SetAnimationName("");
    EXPECT_EQ(anim->AnimationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(anim->AnimationName(), "");
}

TEST(SkeletonComponents, TemplatesCarryThemAndCopiesStartTheirAnimation) {
    testsupport::FrameDriver f;
    ASSERT_TRUE(engine::ComponentRegistry::Find("SkeletonGraphic"));
    ASSERT_TRUE(engine::ComponentRegistry::Find("SkeletonAnimation"));
    auto root = engine::GameObject::Create("Tmpl");
    // Marked before any component is added, so that adding them does not wake them and no state is
    // made on the template.
    engine::MarkTemplate(root);
    auto graphic = root->AddComponent<skeleton::SkeletonGraphic>();
    graphic->startingAnimation = "idle";
    graphic->startingLoop = true;
    auto anim = engine::CreateChild(root, "Body")->AddComponent<skeleton::SkeletonAnimation>();
    anim->loop = true;
    // With no state yet, the name is only kept; the copy's component starts it when it wakes.
    anim->SetAnimationName("run");
    EXPECT_FALSE(anim->IsValid());  // nothing woke on the template

    auto copy = engine::Instantiate(root);
    auto g = copy->GetComponent<skeleton::SkeletonGraphic>();
    // The pointer is tested first, so a missing component fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(g && g->IsValid());
    EXPECT_EQ(g->startingAnimation, "idle");
    EXPECT_TRUE(g->AnimationState()->GetCurrent(0)->Loop);
    auto a = copy->GetComponentInChildren<skeleton::SkeletonAnimation>();
    ASSERT_TRUE(a && a->IsValid());
    EXPECT_EQ(a->AnimationState()->GetCurrent(0)->AnimationName(), "run");
    EXPECT_TRUE(a->AnimationState()->GetCurrent(0)->Loop);
}

TEST(SkeletonComponents, TracksPlayOnTheGameClockAndCompleteAtTheirDataLength) {
    testsupport::FrameDriver f;
    const std::string data = R"({"animations": [{"name": "wave", "duration": 0.5}, {"name": "spin", "duration": 0.375}]})";
    auto graphic = engine::GameObject::Create("Hero", true)->AddComponent<skeleton::SkeletonGraphic>();
    graphic->skeletonDataAsset = std::make_shared<engine::SkeletonDataAsset>(std::vector<uint8_t>(data.begin(), data.end()));
    graphic->startingAnimation = "wave";
    // Adding the component already made a state without the data or the starting animation, so it
    // has to be overwritten.
    graphic->Initialize(true);  // a state that knows the data
    auto state = graphic->AnimationState();
    ASSERT_TRUE(state);
    std::vector<std::string> lines;
    state->Complete.Add(TrackEntryDelegate::FromFunction([&](std::shared_ptr<TrackEntry> e) {
        // Turns track time into a count of 0.125 second steps: 0.5 * 8 + 0.5 is 4.5, cut to 4. The
        // added half rounds to nearest, so a small float error cannot shift the step.
        lines.push_back(e->AnimationName() + " at step " + std::to_string(static_cast<int>(e->TrackTime() * 8 + 0.5f)));
    }));
    // Three steps reach 0.375, short of the 0.5 length. The next five reach 1.0, past it twice
    // over, yet a play without loop reports once.
    f.Steps(3, 0.125f);
    EXPECT_TRUE(lines.empty());
    f.Steps(5, 0.125f);  // a single play completes once, at its length
    EXPECT_EQ(lines, (std::vector<std::string>{"wave at step 4"}));

    lines.clear();
    state->SetAnimation(0, "spin", true);  // a loop completes at every pass
    state->SetAnimation(1, "unknown", true);  // a length the data does not know: never
    f.Steps(7, 0.125f);
    // "spin" lasts 0.375, three steps, so seven steps hold two full passes. Track time keeps
    // growing over the passes instead of wrapping, which is why the second line says 6 and not 3.
    EXPECT_EQ(lines, (std::vector<std::string>{"spin at step 3", "spin at step 6"}));

    lines.clear();
    state->Update(-1);
    state->Update(std::numeric_limits<float>::quiet_NaN());  // no time passes
    // Seven steps of 0.125 make 0.875; neither the negative nor the NaN update moved it.
    EXPECT_NEAR(state->GetCurrent(0)->TrackTime(), 0.875f, 1e-4);
    EXPECT_TRUE(lines.empty());
}
