// Sprite lookups over single-sprite bundles, folder packs and atlas templates, in their
// blocking, callback and awaitable forms, with their fallbacks and the atlas container cache.
#include <gtest/gtest.h>

#include "FacadeFixture.h"

namespace facadetest {
namespace {

using SpriteLookupTest = FacadeFixture;
using Sprites = Received<engine::Sprite>;

// Looks sprites up by path and compares the name of what comes back, with "<null>" standing for a
// miss so that hits and misses share one comparison. The same layouts are asked through blocking
// calls, callbacks and awaitable tasks, which should agree on the result and differ in when they
// deliver it. Callback and task tests step frames until the answer arrives. Atlas template lookups
// also fill the container cache m_sc, which some tests inspect directly.
std::string NameOf(const AssetsUtils::SpritePtr& s) { return s ? s->GetName() : "<null>"; }

// One row of the blocking table. The lookup is stored as a callable so that it runs when the loop
// reaches the row, with the fixture's application already booted.
struct LookupCase {
    std::string what;
    std::function<AssetsUtils::SpritePtr()> lookup;
    std::string expected;
};

// The two fallbacks mirror each other. UI/Icons/Gems/ruby has no bundle of its own, so the pack
// UI/Icons/Gems/Gems is searched and its atlas has ruby. UI/Icons/Items/Items/sword is not in its
// pack, so the single sprite UI/Icons/Items/sword is taken. Passing false turns the fallback off
// and the same path gives null.
TEST_F(SpriteLookupTest, BlockingLookupsAndTheirFallbacks) {
    const std::vector<LookupCase> cases{
        {"single sprite", [] { return AssetsUtils::LoadSprite("UI/Icons/Items/sword"); }, "sword"},
        {"no single sprite: the pack's atlas", [] { return AssetsUtils::LoadSprite("UI/Icons/Gems/ruby"); }, "ruby"},
        {"no single sprite, no pack lookup asked", [] { return AssetsUtils::LoadSrite("UI/Icons/Gems/ruby", false); }, "<null>"},
        {"pack sprite", [] { return AssetsUtils::LoadSpriteFromPack("UI/Icons/Items/Items/shield"); }, "shield"},
        {"pack atlas", [] { return AssetsUtils::LoadSpriteFromPack("UI/Icons/Gems/Gems/opal"); }, "opal"},
        {"empty pack: the single sprite", [] { return AssetsUtils::LoadSpriteFromPack("UI/Icons/Items/Items/sword"); }, "sword"},
        {"empty pack, no single-sprite lookup", [] { return AssetsUtils::LoadSriteFromPack("UI/Icons/Items/Items/sword", false); },
         "<null>"},
        {"backslashes in the pack path", [] { return AssetsUtils::LoadSpriteFromPack("UI\\Icons\\Gems\\Gems/ruby"); }, "ruby"},
        {"nothing anywhere", [] { return AssetsUtils::LoadSprite("UI/Icons/Lonely/ghost"); }, "<null>"},
        {"pack path without a name", [] { return AssetsUtils::LoadSpriteFromPack("UI/Icons/Gems/Gems/"); }, "<null>"},
        {"pack path without a separator", [] { return AssetsUtils::LoadSpriteFromPack("ruby"); }, "<null>"},
        {"atlas template", [] { return AssetsUtils::LoadSpriteFromAltas("UI/Icons/Items/gem"); }, "gem"},
        {"name the container does not list", [] { return AssetsUtils::LoadSpriteFromAltas("UI/Icons/Items/sword"); }, "<null>"},
        {"template without a container", [] { return AssetsUtils::LoadSpriteFromAltas("UI/Bare/gem"); }, "<null>"},
        {"no atlas template", [] { return AssetsUtils::LoadSpriteFromAltas("UI/Nowhere/gem"); }, "<null>"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameOf(c.lookup()), c.expected) << c.what;
}

TEST_F(SpriteLookupTest, APathWithOneSeparatorIsNotLookedUpInAPack) {
    // Compared as a difference, since the count may not be zero at this point. The missed bundle
    // takes a cache entry too, so a further try at a pack would raise the count by more than one.
    const auto before = AssetsUtils::Loader()->CachedCount();
    EXPECT_EQ(AssetsUtils::LoadSprite("Items/sword"), nullptr);
    EXPECT_EQ(AssetsUtils::Loader()->CachedCount(), before + 1);  // only the single-sprite bundle was tried
}

TEST_F(SpriteLookupTest, TheAtlasTemplateIsSetUpOnceAndAnsweredFromTheCache) {
    EXPECT_EQ(NameOf(AssetsUtils::LoadSpriteFromAltas("UI/Icons/Items/gem")), "gem");
    // A reference, so the size checks below see what later lookups add.
    auto& cache = AssetsUtils::Instance()->m_sc;
    ASSERT_EQ(cache.size(), 1u);
    // The key is the path up to its last separator, as the caller wrote it and without the
    // "!Altas" mark.
    auto container = cache.at("UI/Icons/Items");
    EXPECT_TRUE(container->hasSetUp);
    EXPECT_EQ(container->GetLoadedAssetBundle(), AssetsUtils::Loader()->GetLoadedAssetBundle("UI/Icons/Items!Altas"));
    // The cached container is the component on the loaded template itself, not on a copy of it.
    EXPECT_EQ(container, AssetsUtils::Load("UI/Icons/Items!Altas")->GetComponent<Orv::SpritesContainer>());
    EXPECT_EQ(NameOf(AssetsUtils::LoadSpriteFromAltas("UI/Icons/Items/coin")), "coin");
    EXPECT_EQ(cache.size(), 1u);
    // A prefix in other letter case is another key over the same template and container.
    EXPECT_EQ(NameOf(AssetsUtils::LoadSpriteFromAltas("ui/icons/items/coin")), "coin");
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.at("ui/icons/items"), container);
}

TEST_F(SpriteLookupTest, CallbackAtlasLookups) {
    Sprites first, second;
    // A positive id means that the answer is still to come; neither callback may run before a
    // frame is stepped.
    const int32_t id = AssetsUtils::LoadSpriteFromAltasAsync("UI/Icons/Items/gem", first.Make());
    EXPECT_GT(id, 0);
    // A second lookup of the same prefix in flight waits for the same template bundle.
    EXPECT_GT(AssetsUtils::LoadSpriteFromAltasAsync("UI/Icons/Items/coin", second.Make()), id);
    EXPECT_EQ(first.calls + second.calls, 0);
    ASSERT_TRUE(RunUntil([&] { return first.calls == 1 && second.calls == 1; }));
    EXPECT_EQ(NameOf(first.last), "gem");
    EXPECT_EQ(NameOf(second.last), "coin");
    // Both lookups were started before the container was cached, yet they must end in a single
    // entry.
    EXPECT_EQ(AssetsUtils::Instance()->m_sc.size(), 1u);
    // Cached now: answered before it returns 0.
    Sprites cached;
    EXPECT_EQ(AssetsUtils::LoadSpriteFromAltasAsync("UI/Icons/Items/coin", cached.Make()), 0);
    EXPECT_EQ(cached.calls, 1);
    Sprites bare, none;
    // Without a separator there is no prefix to name a template, so the callback runs at once and
    // no load is started.
    EXPECT_EQ(AssetsUtils::LoadSpriteFromAltasAsync("gem", none.Make()), 0);
    EXPECT_EQ(none.calls, 1);
    // A template that loads but has no container still owes its caller an answer, which is null.
    AssetsUtils::LoadSpriteFromAltasAsync("UI/Bare/gem", bare.Make());
    ASSERT_TRUE(RunUntil([&] { return bare.calls == 1; }));
    EXPECT_EQ(bare.last, nullptr);
}

// Cancelling drops the callback and the container set-up, but the bundle load runs on to its end.
// The test waits for that end first, because an empty cache would mean nothing while the template
// is still loading.
TEST_F(SpriteLookupTest, ACancelledAtlasLookupNeitherSetsUpNorCallsBack) {
    Sprites cancelled;
    AssetsUtils::CancelAysnc(AssetsUtils::LoadSpriteFromAltasAsync("UI/Icons/Items/gem", cancelled.Make()));
    ASSERT_TRUE(RunUntil([] {
        auto entry = AssetsUtils::Loader()->GetLoadedAssetBundle("UI/Icons/Items!Altas");
        return entry && !entry->loading;
    }));
    // A few more frames give a callback that wrongly survived the chance to show up.
    app->Steps(3);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_TRUE(AssetsUtils::Instance()->m_sc.empty());
    // The next lookup takes the template from its cached bundle.
    Sprites next;
    // The callback has already run when this returns, yet the id is positive. The return value is
    // 0 when the container comes from m_sc, not whenever the answer is immediate.
    EXPECT_GT(AssetsUtils::LoadSpriteFromAltasAsync("UI/Icons/Items/gem", next.Make()), 0);
    EXPECT_EQ(next.calls, 1);
    EXPECT_EQ(NameOf(next.last), "gem");
}

TEST_F(SpriteLookupTest, CallbackPackAndSingleSpriteLookups) {
    struct Case {
        std::string what;
        std::function<int32_t(AssetsUtils::SpriteCallback::Ptr)> lookup;
        std::string expected;
        // Pack lookups return 0, even where they end at the single sprite or at null. Lookups that
        // begin with the single sprite return a positive id, even where the pack answers in the
        // end.
        bool returnsZero;
    };
    const std::vector<Case> cases{
        {"pack sprite", [](auto cb) { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/Items/shield", cb, true); },
         "shield", true},
        {"pack atlas", [](auto cb) { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Gems/Gems/opal", cb, false); },
         "opal", true},
        {"empty pack: the single sprite",
         [](auto cb) { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/Items/sword", cb, false); }, "sword", true},
        {"empty pack, no single-sprite lookup",
         [](auto cb) { return AssetsUtils::LoadSriteFromPackAsync("UI/Icons/Items/Items/sword", cb, false, false); }, "<null>",
         true},
        {"single sprite", [](auto cb) { return AssetsUtils::LoadSpriteAsync("UI/Icons/Items/sword", cb); }, "sword", false},
        {"no single sprite: the pack's atlas", [](auto cb) { return AssetsUtils::LoadSpriteAsync("UI/Icons/Gems/ruby", cb); },
         "ruby", false},
        {"no pack lookup asked", [](auto cb) { return AssetsUtils::LoadSriteAsync("UI/Icons/Gems/ruby", cb, false, true); },
         "<null>", false},
        {"nothing anywhere", [](auto cb) { return AssetsUtils::LoadSpriteAsync("UI/Icons/Lonely/ghost", cb); }, "<null>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The callback keeps a pointer to this object, so the object has to outlive the call.
        // Waiting for the answer inside the loop body ensures that.
        Sprites got;
        const int32_t r = c.lookup(got.Make());
        if (c.returnsZero) EXPECT_EQ(r, 0);
        else EXPECT_GT(r, 0);
        // Waits for at least one call, then steps two more frames, so that a second answer, from
        // the first try and again from the fallback, would be counted.
        ASSERT_TRUE(RunUntil([&] { return got.calls > 0; }));
        app->Steps(2);
        EXPECT_EQ(got.calls, 1);
        EXPECT_EQ(NameOf(got.last), c.expected);
    }
    // A pack path ending in "/" answers null at once.
    Sprites slash;
    EXPECT_EQ(AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/", slash.Make(), false), 0);
    EXPECT_EQ(slash.calls, 1);
    EXPECT_EQ(slash.last, nullptr);
    // The blocking forms with a callback answer before they return 0.
    Sprites blocking;
    EXPECT_EQ(AssetsUtils::LoadSprite("UI/Icons/Gems/ruby", blocking.Make(), true), 0);
    EXPECT_EQ(AssetsUtils::LoadSpriteFromPack("UI/Icons/Items/Items/sword", blocking.Make(), true), 0);
    // Both calls report to the same receiver, so the count is 2 and the last sprite is the one
    // from the second call.
    EXPECT_EQ(blocking.calls, 2);
    EXPECT_EQ(NameOf(blocking.last), "sword");
}

// Going by the rows, the first flag allows the fallback and the second asks for an asynchronous
// read. Neither the fallback nor the kind of read may change how the task ends.
TEST_F(SpriteLookupTest, AwaitableLookups) {
    struct Case {
        std::string what;
        std::function<AssetsUtils::TaskOf<engine::Sprite>()> lookup;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"single sprite, asynchronous read", [] { return AssetsUtils::LoadSpriteAsync("UI/Icons/Items/sword", true, true); },
         "sword"},
        {"the pack's atlas", [] { return AssetsUtils::LoadSpriteAsync("UI/Icons/Gems/opal", true, false); }, "opal"},
        {"no pack lookup asked", [] { return AssetsUtils::LoadSpriteAsync("UI/Icons/Gems/opal", false, false); }, "<null>"},
        {"pack sprite, asynchronous read",
         [] { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/Items/shield", true, true); }, "shield"},
        {"empty pack: the single sprite",
         [] { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/Items/sword", true, true); }, "sword"},
        {"empty pack, no single-sprite lookup",
         [] { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Items/Items/sword", false, false); }, "<null>"},
        {"pack path without a name", [] { return AssetsUtils::LoadSpriteFromPackAsync("UI/Icons/Gems/Gems/", true, false); },
         "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto task = c.lookup();
        // RunUntil tests the condition before it steps, so a task that is already complete costs
        // no frame.
        ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        // A sprite that is not found is a normal result: the task completes with null and does not
        // fault.
        EXPECT_FALSE(task.IsFaulted());
        EXPECT_EQ(NameOf(task.Result()), c.expected);
    }
}

}  // namespace
}  // namespace facadetest
