/*
 * Drives the pool manager through spawning, warming, releasing, expiry and clearing, and checks
 * its bookkeeping together with the messages the pooled objects receive. A spawn takes a free slot
 * or adds one; a release turns the copy off and parks it under the manager, at once or when a
 * timer comes due; a periodic check destroys copies that have been idle too long. Time moves by
 * hand in frames of half a second, so the expected results follow from exact times. Events()
 * gathers the messages, and a test clears it just before the step it wants to judge.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PoolFixture.h"
#include "app/Manager.h"
#include "presentation/SpineExtension.h"
#include "skeleton/SkeletonComponents.h"

using engine::GameObject;
using pooltest::Count;
using pooltest::Events;
using pooltest::PoolFixture;

namespace {

// Slot order is kept, so index i of the result is slot i, which the rotation test relies on.
// Holding shared pointers also lets a test ask about a copy after the pool has destroyed it.
std::vector<std::shared_ptr<GameObject>> Items(const Orv::PoolManager::Pool& pool) {
    std::vector<std::shared_ptr<GameObject>> out;
    for (const auto& slot : pool.GetObjPoolContainerList()) out.push_back(slot->Item());
    return out;
}

}  // namespace

TEST_F(PoolFixture, InstanceIsOneManagerOnItsOwnObjectUnderGameApplication) {
    EXPECT_EQ(Orv::PoolManager::Instance(), pm);
    auto go = pm->gameObject();
    EXPECT_EQ(go->GetName(), "PoolManager");
    ASSERT_TRUE(go->transform()->parent());
    EXPECT_EQ(go->transform()->parent()->gameObject()->GetName(), "GameApplication");
    engine::Object::DestroyImmediate(go);
    // Instance() has to notice that its object is gone and build a new manager instead of handing
    // back the dead one. The new one must again sit under the GameApplication object that Find
    // returns.
    auto again = Orv::PoolManager::Instance();
    EXPECT_NE(again, pm);
    EXPECT_EQ(again->transform()->parent()->gameObject(), GameObject::Find("GameApplication"));
}

TEST_F(PoolFixture, SpawnWithoutAPoolMakesAPoolOfOneAndASpawnWhileInUseAddsASlot) {
    auto a = pm->SpawnObject(tmpl);
    ASSERT_TRUE(engine::IsAlive(a));
    EXPECT_NE(a, tmpl);
    EXPECT_EQ(a->GetName(), "Spark");
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform()->parent(), pm->transform());  // until the caller gives it a parent
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"spawned Spark", "spawned Child"}));

    // The first copy is still in use, so the pool of one has no free slot and grows to two instead
    // of handing out the same copy twice.
    auto b = pm->SpawnObject(tmpl);
    EXPECT_NE(a, b);
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 2);
    EXPECT_EQ(pm->PoolOf(tmpl)->CountUsedItems(), 2);
    EXPECT_TRUE(pm->IsInUse(a) && pm->IsInUse(b));
    EXPECT_TRUE(pm->IsDirty());
}

TEST_F(PoolFixture, SuccessiveSpawnsTakeSlotsOneTwoZeroInRotation) {
    pm->WarmPool(tmpl, 3);
    const auto slots = Items(*pm->PoolOf(tmpl));
    ASSERT_EQ(slots.size(), 3u);
    for (const auto& copy : slots) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->transform()->parent(), pm->transform());
    }
    // Each copy is given back before the next spawn, so all three slots are free each time and the
    // result shows the search order alone. The search begins one past the slot last used, counting
    // from 0: with three slots that gives 1, 2, 0 and then 1 again.
    std::vector<std::shared_ptr<GameObject>> got;
    for (int i = 0; i < 4; ++i) {
        got.push_back(pm->SpawnObject(tmpl));
        EXPECT_TRUE(pm->ReleaseImmediate(got.back()));
    }
    EXPECT_EQ(got, (std::vector<std::shared_ptr<GameObject>>{slots[1], slots[2], slots[0], slots[1]}));
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 3);
}

TEST_F(PoolFixture, WarmPoolKeepsTheWorldPositionAndLeavesAnExistingPoolAsItIs) {
    tmpl->transform()->SetPosition({1, 2, 3});
    pm->transform()->SetPosition({10, 0, 0});
    pm->WarmPool(tmpl, 2);
    // The manager stands at x = 10 and the copies still report x = 1, so parenting a warmed copy
    // to it does not move the copy in the world; its offset from the manager is 1 - 10 = -9.
    for (const auto& copy : Items(*pm->PoolOf(tmpl))) {
        EXPECT_EQ(copy->transform()->position().x, 1);
        EXPECT_EQ(copy->transform()->position().z, 3);
    }

    // A spawn has already made a pool of one for this template. Warming does not top up an
    // existing pool, so asking for ten leaves it at one; a caller that wants warm copies has to
    // ask before the first spawn.
    auto other = pooltest::MakeTemplate("Other");
    pm->SpawnObject(other);
    pm->WarmPool(other, 10);
    EXPECT_EQ(pm->PoolOf(other)->Count(), 1);
}

TEST_F(PoolFixture, ReleaseTakesBackDeactivatedUnderThePoolWithoutKeepingTheWorldPosition) {
    auto holder = GameObject::Create("Holder");
    auto copy = pm->SpawnObject(tmpl);
    copy->transform()->SetParent(holder->transform());
    copy->transform()->SetLocalPosition({4, 5, 6});
    // This drops the spawn messages, so the list compared below holds just what the release sent:
    // one message to the root, then one to its child.
    Events().clear();

    EXPECT_TRUE(pm->Release(copy));
    EXPECT_EQ(Events(), (std::vector<std::string>{"despawned Spark", "despawned Child"}));
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), pm->transform());
    EXPECT_EQ(copy->transform()->localPosition().y, 5);
    EXPECT_TRUE(pm->IsIdle(copy));
    EXPECT_FALSE(pm->IsInUse(copy));
    EXPECT_EQ(pm->PoolOf(tmpl)->CountUsedItems(), 0);

    // The idle copy is the one the next spawn hands out.
    EXPECT_EQ(pm->SpawnObject(tmpl), copy);
    // Handing the copy out has to end its idle record, since idle time is what the periodic check
    // goes by when it destroys copies.
    EXPECT_FALSE(pm->IsIdle(copy));
}

// Each form of release answers false for an object that is not in use, without a message or a log
// line. The delayed form decides at the moment of the call, so a refused object leaves no pending
// release behind.
TEST_F(PoolFixture, ReleaseOfAnythingNotInUseFromThePoolIsRefusedQuietly) {
    testsupport::LogCapture log;
    auto released = pm->SpawnObject(tmpl);
    pm->ReleaseImmediate(released);
    auto destroyed = pm->SpawnObject(tmpl);
    engine::Object::DestroyImmediate(destroyed);
    const std::vector<std::pair<const char*, std::shared_ptr<GameObject>>> cases{
        {"never spawned", GameObject::Create("Loose")},
        {"the template", tmpl},
        {"already released", released},
        {"destroyed", destroyed},
        {"null", nullptr},
    };
    Events().clear();
    for (const auto& [what, obj] : cases) {
        EXPECT_FALSE(pm->Release(obj)) << what;
        EXPECT_FALSE(pm->Release(obj, 2)) << what;
        EXPECT_FALSE(pm->ReleaseImmediate(obj)) << what;
    }
    // Five frames are 2.5 s, longer than the two seconds asked for, so a timer started by a
    // refused call would have come due by now.
    Frames(5);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(PoolFixture, DelayedReleaseComesTwoSecondsLaterAndASecondOneThenDoesNothing) {
    auto copy = pm->SpawnObject(tmpl);
    Events().clear();
    EXPECT_TRUE(pm->Release(copy, 2));
    EXPECT_TRUE(pm->IsInUse(copy));
    Frames(1);
    EXPECT_TRUE(pm->Release(copy, 2));  // still in use: also accepted
    EXPECT_EQ(pm->PendingReleaseCount(), 2u);
    Frames(2);
    EXPECT_TRUE(Events().empty());
    Frames(1);  // 2 s after the first
    EXPECT_EQ(Count("despawned Spark"), 1);
    EXPECT_TRUE(pm->IsIdle(copy));
    EXPECT_EQ(pm->PendingReleaseCount(), 1u);
    Frames(1);  // the second timer finds the copy given back
    EXPECT_EQ(Count("despawned Spark"), 1);
    EXPECT_TRUE(pm->IsIdle(copy));
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
}

// A timer must tell one use of a copy from the next. The release asked for at 0 s is due at 2 s,
// but the copy goes back at 0.5 s and is spawned again as the same object. Looking just at whether
// it is in use would take it away from its new holder.
TEST_F(PoolFixture, DelayedReleaseLeavesACopySpawnedAgainMeanwhile) {
    auto copy = pm->SpawnObject(tmpl);
    EXPECT_TRUE(pm->Release(copy, 2));
    Frames(1);
    EXPECT_TRUE(pm->ReleaseImmediate(copy));
    auto again = pm->SpawnObject(tmpl);  // the same copy, now someone else's
    ASSERT_EQ(again, copy);
    Events().clear();
    // Four more frames reach 2.5 s. The old timer has run out by then and left the pending count,
    // having changed nothing.
    Frames(4);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(pm->IsInUse(copy));
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
    // The new holder's own delayed release works as usual.
    EXPECT_TRUE(pm->Release(copy, 1));
    Frames(2);
    EXPECT_EQ(Count("despawned Spark"), 1);
}

TEST_F(PoolFixture, TheTwoHundredthIdleCopyIsDestroyedAtOnce) {
    std::vector<std::shared_ptr<GameObject>> copies;
    for (int i = 0; i < 200; ++i) copies.push_back(pm->SpawnObject(tmpl));
    ASSERT_EQ(pm->PoolOf(tmpl)->Count(), 200);
    Events().clear();
    // A release that would bring the idle count up to maxCount, 200 by default, destroys its copy
    // instead. So 199 copies can wait idle, and the next one released is the surplus.
    for (int i = 0; i < 199; ++i) EXPECT_TRUE(pm->Release(copies[i]));
    EXPECT_EQ(pm->IdleCount(), 199u);
    EXPECT_EQ(Count("destroyed Spark"), 0);

    EXPECT_TRUE(pm->Release(copies[199]));
    EXPECT_FALSE(engine::IsAlive(copies[199]));
    // The surplus copy gets its despawn message like the others, which makes 200 despawns against
    // one destruction. Its slot leaves the pool with it.
    EXPECT_EQ(Count("despawned Spark"), 200);
    EXPECT_EQ(Count("destroyed Spark"), 1);
    EXPECT_EQ(pm->IdleCount(), 199u);
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 199);
    for (int i = 0; i < 199; ++i) EXPECT_TRUE(engine::IsAlive(copies[i]));

    // A lower cap applies from the next release.
    auto one = pm->SpawnObject(tmpl);
    // The spawn above leaves 198 copies idle, far over the new cap of 10, so the copy released
    // next is destroyed.
    pm->maxCount = 10;
    pm->Release(one);
    EXPECT_FALSE(engine::IsAlive(one));
}

TEST_F(PoolFixture, AnIdleCopyIsDestroyedAtTheFirstCheckAtOrAfterAHundredSecondsIdle) {
    pm->WarmPool(tmpl, 1);
    auto warmed = Items(*pm->PoolOf(tmpl)).front();
    // A warmed copy has not been through a release and has no idle time until the first check
    // records it. Its hundred seconds therefore count from check0, not from the warming.
    ToNextCheck();
    const double check0 = Now();
    EXPECT_TRUE(pm->IsIdle(warmed));  // warmed copies become idle at the first check

    auto other = pooltest::MakeTemplate("Other");
    auto copy = pm->SpawnObject(other);
    copy->transform()->SetParent(nullptr);
    Frames(2);
    pm->Release(copy);  // idle from check0 + 1
    Events().clear();

    // At this check the warmed copy has waited 100 s and goes, so the limit is inclusive. The
    // released one has waited 100 - 1 = 99 s and stays.
    Seconds(99);  // the check at check0 + 100: the warmed copy is exactly 100 s idle
    EXPECT_EQ(Now(), check0 + 100);
    EXPECT_FALSE(engine::IsAlive(warmed));
    EXPECT_TRUE(engine::IsAlive(copy));
    // The copy has now been idle for 103.5 s and still lives: expiry happens inside the check, so
    // a copy can outlast the limit by almost a whole check period.
    Seconds(4.5f);  // check0 + 104.5: no check since
    EXPECT_TRUE(engine::IsAlive(copy));
    Frames(1);  // the check at check0 + 105
    EXPECT_FALSE(engine::IsAlive(copy));
    EXPECT_EQ(Count("destroyed Spark"), 1);  // the warmed copy
    EXPECT_EQ(Count("destroyed Other"), 1);
    EXPECT_EQ(pm->PoolOf(other)->Count(), 0);
    EXPECT_FALSE(pm->IsIdle(copy));
}

TEST_F(PoolFixture, ACopyLeftUnderThePoolIsTakenBackSilentlyAtTheNextCheck) {
    auto left = pm->SpawnObject(tmpl);
    auto placed = pm->SpawnObject(tmpl);
    // The parent decides here. A copy still under the manager at the next check counts as unused
    // even though it was spawned, so a holder has to move its copy elsewhere before then.
    placed->transform()->SetParent(GameObject::Create("Holder")->transform());
    Events().clear();
    ToNextCheck();
    EXPECT_FALSE(pm->IsInUse(left));
    EXPECT_TRUE(pm->IsIdle(left));
    EXPECT_TRUE(left->activeSelf());  // not deactivated
    EXPECT_TRUE(Events().empty());    // and no message
    EXPECT_TRUE(pm->IsInUse(placed));
    EXPECT_EQ(pm->PoolOf(tmpl)->CountUsedItems(), 1);
    // Its slot is free again.
    EXPECT_FALSE(pm->Release(left));
    // Both slots existed already and the check freed one, so the spawn hands out that copy again
    // while the placed one stays with its holder.
    auto next = pm->SpawnObject(tmpl);
    EXPECT_EQ(next, left);
}

TEST_F(PoolFixture, CheckIntervalIsReadOnceAtStartButExpiryTimeAppliesFromTheNextCheck) {
    Frames(1);
    ASSERT_EQ(pm->CheckPeriod(), 5.0f);
    // The frame above let the manager start and fix its period at 5 s, so this new value comes too
    // late and the checks stay five seconds apart.
    pm->checkInterval = 1;
    ToNextCheck();
    const double check0 = Now();
    ToNextCheck();
    EXPECT_EQ(Now() - check0, 5.0);
    EXPECT_EQ(pm->CheckPeriod(), 5.0f);

    auto copy = pm->SpawnObject(tmpl);
    copy->transform()->SetParent(nullptr);
    pm->Release(copy);
    // The limit, unlike the interval, is read at the check. The copy was released just after one
    // check, so at the next it has waited 5 s: over the new limit of 3, but far short of the
    // default 100.
    pm->expiredTime = 3;
    ToNextCheck();
    EXPECT_FALSE(engine::IsAlive(copy));
}

TEST_F(PoolFixture, SpawnAfterAnIdleCopyWasDestroyedElsewhereStartsAFreshPool) {
    auto copy = pm->SpawnObject(tmpl);
    pm->Release(copy);
    auto oldPool = pm->PoolOf(tmpl);
    // The pool still counts this copy as free when it is destroyed, so the next spawn meets a dead
    // object. The manager answers by replacing the whole pool with a new one that holds one live
    // copy.
    engine::Object::DestroyImmediate(copy);
    auto fresh = pm->SpawnObject(tmpl);
    ASSERT_TRUE(engine::IsAlive(fresh));
    EXPECT_NE(fresh, copy);
    EXPECT_NE(pm->PoolOf(tmpl), oldPool);
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 1);
    EXPECT_TRUE(pm->IsInUse(fresh));
    EXPECT_EQ(pm->SpawnObject(std::shared_ptr<GameObject>()), nullptr);
}

TEST_F(PoolFixture, CopiesInUseDestroyedElsewhereLeaveNoRecordsBehind) {
    // Spawn, parent elsewhere, destroy: over and over, as a fly-out does with its images.
    auto holder = GameObject::Create("Holder");
    // Forty copies die in use without being released. Spawning has to sweep their records out, or
    // the in-use count and the slots would grow by two each round.
    for (int round = 0; round < 20; ++round) {
        auto a = pm->SpawnObject(tmpl);
        auto b = pm->SpawnObject(tmpl);
        a->transform()->SetParent(holder->transform());
        b->transform()->SetParent(holder->transform());
        engine::Object::DestroyImmediate(a);
        engine::Object::DestroyImmediate(b);
    }
    auto kept = pm->SpawnObject(tmpl);
    EXPECT_EQ(pm->InUseCount(), 1u);
    EXPECT_EQ(pm->PoolOf(tmpl)->CountUsedItems(), 1);
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 1);
    EXPECT_TRUE(pm->IsInUse(kept));
    engine::Object::DestroyImmediate(kept);
    // Calling the check directly saves waiting for its timer. No spawn follows the destruction, so
    // the check itself must drop the record.
    pm->DestroyExpired(nullptr);  // the periodic check drops them too
    EXPECT_EQ(pm->InUseCount(), 0u);
    EXPECT_FALSE(pm->Release(kept));
}

TEST_F(PoolFixture, ClearPoolDestroysEveryCopyAndLeavesPendingReleasesNothingToDo) {
    // Three kinds of state are set up together: a copy in use under another parent, an idle one,
    // and a release under way. Clearing has to find the first through the pool's records, as it is
    // no longer a child of the manager.
    auto placed = pm->SpawnObject(tmpl);
    placed->transform()->SetParent(GameObject::Create("Holder")->transform());
    auto idle = pm->SpawnObject(tmpl);
    pm->Release(idle);
    EXPECT_TRUE(pm->Release(placed, 2));
    Events().clear();

    pm->ClearPool();
    EXPECT_FALSE(engine::IsAlive(placed));
    EXPECT_FALSE(engine::IsAlive(idle));
    EXPECT_EQ(Count("destroyed Spark"), 2);
    EXPECT_EQ(pm->PoolOf(tmpl), nullptr);
    EXPECT_EQ(pm->InUseCount(), 0u);
    EXPECT_EQ(pm->IdleCount(), 0u);
    EXPECT_EQ(pm->transform()->childCount(), 0);

    // The pending release comes due here and finds its copy gone, so it sends nothing and leaves
    // the pending count. The spawn after it starts over with a pool of one.
    Seconds(2);
    EXPECT_EQ(Count("despawned Spark"), 0);
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
    auto again = pm->SpawnObject(tmpl);
    EXPECT_TRUE(engine::IsAlive(again));
    EXPECT_EQ(pm->PoolOf(tmpl)->Count(), 1);
}

TEST_F(PoolFixture, StatusLinesAndTheCheckPrintsThemOnlyAfterAChange) {
    testsupport::LogCapture log;
    pm->WarmPool(tmpl, 2);
    pm->SpawnObject(tmpl);
    pm->PrintStatus();
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Object Pool for Prefab: Spark In Use: 1 Total 2"));

    pm->logStatus = true;
    // With position 0, rfind can match just at the start of the text, so this counts the messages
    // that begin with the prefix, whatever numbers follow.
    auto count = [&] {
        int n = 0;
        for (const auto& m : log.Messages()) n += m.rfind("Object Pool for Prefab: Spark", 0) == 0;
        return n;
    };
    // One line is there already from PrintStatus. The check adds the second because the pool
    // changed since the last check, and then clears the dirty mark, so the check five seconds
    // later prints nothing.
    ToNextCheck();
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(pm->IsDirty());
    Seconds(5);  // nothing changed
    EXPECT_EQ(count(), 2);
}

TEST_F(PoolFixture, ADespawnReceiverThatGivesTheCopyBackItselfIsHandledOnce) {
    auto copy = pm->SpawnObject(tmpl);
    int calls = 0;
    // The receiver runs in the middle of the outer release and calls back into it. The inner call
    // answers true but sends no second message, as otherwise the two would call each other without
    // end.
    copy->GetComponent<pooltest::Probe>()->RegisterMessage("OnDespawned", [&](const std::any&) {
        ++calls;
        EXPECT_TRUE(pm->ReleaseImmediate(copy));
    });
    EXPECT_TRUE(pm->ReleaseImmediate(copy));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(pm->IsIdle(copy));
    EXPECT_EQ(pm->PoolOf(tmpl)->CountUsedItems(), 0);
}

TEST_F(PoolFixture, DestroyingTheManagerStopsItsTimers) {
    auto copy = pm->SpawnObject(tmpl);
    pm->Release(copy, 1);
    Frames(1);
    // The release still has half a second to go at this point. Destroying the manager must cancel
    // it, so that no timer later calls into a dead object.
    engine::Object::DestroyImmediate(pm->gameObject());
    EXPECT_EQ(pm->PendingReleaseCount(), 0u);
    Events().clear();
    // Ten seconds cover the cancelled release and two check periods. The log was emptied after the
    // destruction, so an entry in it now could come just from a timer still running.
    Frames(20);
    EXPECT_TRUE(Events().empty());
}

// The template pairs both skeleton component types with and without looping, on the root and on
// children, because a release treats each component by its own loop setting.
TEST_F(PoolFixture, ReleaseClearsRecordedSkeletonHandlersAndResetsSkeletonsThatDoNotLoop) {
    using Orv::SpineExtension;
    using Kind = SpineExtension::Kind;
    auto hero = GameObject::Create("Hero", true);
    engine::MarkTemplate(hero);
    hero->AddComponent<skeleton::SkeletonGraphic>()->startingAnimation = "idle";
    auto body = engine::CreateChild(hero, "Body")->AddComponent<skeleton::SkeletonAnimation>();
    body->SetAnimationName("run");
    auto cape = engine::CreateChild(hero, "Cape", true);
    auto capeGraphic = cape->AddComponent<skeleton::SkeletonGraphic>();
    capeGraphic->startingAnimation = "flutter";
    capeGraphic->startingLoop = true;
    auto capeAnim = cape->AddComponent<skeleton::SkeletonAnimation>();
    capeAnim->loop = true;
    capeAnim->SetAnimationName("wave");

    auto copy = pm->SpawnObject(hero);
    auto heroGraphic = copy->GetComponent<skeleton::SkeletonGraphic>();
    auto bodyAnim = copy->transform()->Find("Body")->gameObject()->GetComponent<skeleton::SkeletonAnimation>();
    auto capeObj = copy->transform()->Find("Cape")->gameObject();
    auto capeG = capeObj->GetComponent<skeleton::SkeletonGraphic>();
    auto capeA = capeObj->GetComponent<skeleton::SkeletonAnimation>();
    std::vector<std::string> ends;
    // onEnd is subscribed through SpineExtension::Add, which records it for removal at release.
    // The direct handler goes straight to the delegate and shows that an unrecorded one survives.
    auto onEnd = skeleton::TrackEntryDelegate::FromFunction(
        [&](std::shared_ptr<skeleton::TrackEntry> e) { ends.push_back(e->AnimationName()); });
    auto direct = skeleton::TrackEntryDelegate::FromFunction([](std::shared_ptr<skeleton::TrackEntry>) {});
    for (const auto& state : {heroGraphic->AnimationState(), bodyAnim->AnimationState(), capeG->AnimationState(),
                              capeA->AnimationState()})
        SpineExtension::Add(state, Kind::End, onEnd);
    SpineExtension::Add(capeA->AnimationState()->GetCurrent(0), Kind::Complete, onEnd);
    capeA->AnimationState()->Start.Add(direct);
    // These are taken before the release, since the graphic may hold another state afterwards and
    // the old one could then no longer be reached through it.
    const auto heroState = heroGraphic->AnimationState();
    const auto capeGState = capeG->AnimationState();
    const auto capeEntry = capeA->AnimationState()->GetCurrent(0);

    ASSERT_TRUE(pm->Release(copy));
    // Not looping from the start: the graphic gets a fresh state playing its starting animation.
    EXPECT_NE(heroGraphic->AnimationState(), heroState);
    EXPECT_EQ(heroState->End.Count(), 0u);
    EXPECT_EQ(heroGraphic->AnimationState()->GetCurrent(0)->AnimationName(), "idle");
    // Looping: the graphic keeps its state, without the recorded handlers.
    EXPECT_EQ(capeG->AnimationState(), capeGState);
    EXPECT_EQ(capeGState->End.Count(), 0u);
    // The scene form without loop stops (its end reaching the handlers still subscribed then).
    EXPECT_EQ(bodyAnim->AnimationName(), "");
    EXPECT_EQ(bodyAnim->AnimationState()->GetCurrent(0), nullptr);
    EXPECT_EQ(bodyAnim->AnimationState()->End.Count(), 0u);
    // Just "run" is reported: it is stopped while its handler is still attached, whereas "idle"
    // gives way to a fresh state without an end and the looping ones go on.
    EXPECT_EQ(ends, (std::vector<std::string>{"run"}));
    // With loop it plays on; recorded handlers leave its state and current entry, others stay.
    EXPECT_EQ(capeA->AnimationName(), "wave");
    EXPECT_EQ(capeA->AnimationState()->GetCurrent(0), capeEntry);
    EXPECT_EQ(capeEntry->Complete.Count(), 0u);
    EXPECT_EQ(capeA->AnimationState()->End.Count(), 0u);
    EXPECT_EQ(capeA->AnimationState()->Start.Count(), 1u);
}
