// Bundle loader: the callback and routine forms with bundles loaded on the worker pool.
#include <gtest/gtest.h>

#include "LoaderFixture.h"

namespace loadertest {
namespace {

using BundleLoaderAsyncTest = LoaderFixture;

// Gathers the answers of several callbacks in one list, in the order they are called. Each answer
// carries the tag of its callback, so tag "a" with the shop asset gives "a:UI/Panels/Shop" and a
// null asset gives "a:<null>".
struct Recorder {
    std::vector<std::string> answers;
    // The callback keeps a pointer to this recorder, so the recorder must stay in place and
    // outlive any load that may still answer.
    Callback::Ptr Make(const std::string& tag) {
        return Callback::FromFunction([this, tag](std::shared_ptr<engine::Object> a) {
            answers.push_back(tag + ":" + Text(a));
        });
    }
};

// One row of the table below. The expected text includes the tag "a:", and hideBundle hides the
// lonely bundle whatever the path is, so it belongs with "UI/Lonely".
struct FormCase {
    std::string name;
    std::string path;
    bool withAsync;
    bool hideBundle;
    std::string expected;
};

TEST_F(BundleLoaderAsyncTest, CallbackLoadAnswersOnceInEveryForm) {
    const std::vector<FormCase> cases{
        {"blocking read", "UI/Panels/Shop", false, false, "a:UI/Panels/Shop"},
        {"asynchronous read", "UI/Panels/Shop", true, false, "a:UI/Panels/Shop"},
        {"missing bundle, blocking read", "UI/Lonely", false, true, "a:<null>"},
        {"missing bundle, asynchronous read", "UI/Lonely", true, true, "a:<null>"},
        {"missing dependency", "UI/Panels/Shop", true, false, "a:UI/Panels/Shop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one loader. Without this, a bundle cached by the row before would answer
        // at once and the read under test would not happen. It drops the manifest too, hence
        // InitManifest again below.
        m_loader->UnloadAll();
        Orv::FileUtils::Instance()->PurgeCachedEntries();
        m_loader->InitManifest();
        if (c.hideBundle) Hide("rawassets/ui/lonely");
        // The row is picked by its name, here and at the restore below. If the name changes in the
        // table it must change here as well: a plain load gives the same expected answer, so the
        // difference would go unnoticed.
        if (c.name == "missing dependency") Hide("rawassets/ui/common");
        Recorder rec;
        m_loader->LoadAsync<engine::TextAsset>(c.path, rec.Make("a"), c.withAsync);
        ASSERT_TRUE(RunUntil([&] { return !rec.answers.empty(); }));
        // RunUntil stops at the first answer. The extra frames give a wrong second one time to
        // show up in the comparison below.
        m_driver->Steps(3);
        EXPECT_EQ(rec.answers, std::vector<std::string>{c.expected});
        EXPECT_EQ(m_loader->PendingCallbackCount(), 0u);
        if (c.hideBundle) Restore("rawassets/ui/lonely");
        if (c.name == "missing dependency") Restore("rawassets/ui/common");
    }
}

// The first request starts the load; the other two find the entry loading and wait on it. The
// waiters are answered in the order they asked, and the starter comes last.
TEST_F(BundleLoaderAsyncTest, WaitingRequestIsAnsweredBeforeTheStarter) {
    m_loader->InitManifest();
    Recorder rec;
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("first"), false);
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("second"), false);
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("third"), false);
    // No frame has run yet, so this proves that the three requests really overlap. Had the first
    // finished inside its call, the order below would mean nothing.
    EXPECT_TRUE(m_loader->GetLoadedAssetBundle("UI/Lonely")->loading);
    ASSERT_TRUE(RunUntil([&] { return rec.answers.size() == 3; }));
    EXPECT_EQ(rec.answers, (std::vector<std::string>{"second:UI/Lonely", "third:UI/Lonely", "first:UI/Lonely"}));
    // Three requests for one bundle share a single cache entry.
    EXPECT_EQ(m_loader->CachedCount(), 1u);
}

// Watches the load frame by frame, from outside, through the engine's list of loaded bundles and
// through the loader's cache entries.
TEST_F(BundleLoaderAsyncTest, DependenciesLoadOneAtATimeInManifestOrder) {
    m_loader->InitManifest();
    Recorder rec;
    m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", rec.Make("a"), false);
    const std::vector<std::string> order{"rawassets/ui/base", "rawassets/ui/common", "rawassets/ui/panels/shop"};
    std::map<std::string, int> firstFrame;
    // The limit turns a load that never answers into a failed assertion after the loop instead of
    // a hang.
    for (int frame = 0; frame < 10000 && rec.answers.empty(); ++frame) {
        // Notes the first frame in which a bundle is seen loaded; later sightings do not overwrite
        // it.
        for (const auto& name : order)
            if (!firstFrame.count(name) && engine::AssetBundle::FindLoaded(name)) firstFrame[name] = frame;
        // A bundle is only asked for once everything before it has answered.
        for (std::size_t i = 1; i < order.size(); ++i)
            if (m_loader->GetLoadedAssetBundle(order[i].substr(std::string("rawassets/").size()))) {
                // The lookup takes a path without the bundle prefix, so "rawassets/ui/base" is cut
                // to "ui/base" before asking.
                auto before = m_loader->GetLoadedAssetBundle(order[i - 1].substr(std::string("rawassets/").size()));
                ASSERT_NE(before, nullptr);
                // An entry exists from the moment its bundle is asked for. If common has one, base
                // must have finished; if shop has one, common must have finished.
                EXPECT_FALSE(before->loading);
            }
        Frame();
    }
    ASSERT_EQ(rec.answers, std::vector<std::string>{"a:UI/Panels/Shop"});
    // Polling ends as soon as the answer is in, without another look. Three names here therefore
    // also mean that the shop bundle was seen loaded before the frame that brought the answer.
    ASSERT_EQ(firstFrame.size(), 3u);
    // Strictly less: two bundles first seen in the same frame would fail, which is what loading
    // one at a time rules out.
    EXPECT_LT(firstFrame[order[0]], firstFrame[order[1]]);
    EXPECT_LT(firstFrame[order[1]], firstFrame[order[2]]);
}

TEST_F(BundleLoaderAsyncTest, CancelledLoadCallsNothingButCachesTheBundle) {
    m_loader->InitManifest();
    Recorder rec;
    const int32_t id = m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("a"), false);
    // Cancelled before any frame has run, so the load is still under way. Cancelling takes away
    // the callback, while the bundle load goes on and fills the cache.
    m_loader->CancelAsync(id);
    // No answer will come, so the end of the load is read from the entry's loading flag.
    ASSERT_TRUE(RunUntil([&] { return !m_loader->GetLoadedAssetBundle("UI/Lonely")->loading; }));
    m_driver->Steps(3);
    EXPECT_TRUE(rec.answers.empty());
    EXPECT_NE(m_loader->GetLoadedAssetBundle("UI/Lonely")->assetBundle(), nullptr);
}

// Two loads are in flight when everything is unloaded, one in the callback form and one as a
// routine. Neither may leave a bundle open, but they end differently: the callback stays silent,
// while the routine still hands over its entry, without a bundle.
TEST_F(BundleLoaderAsyncTest, LateResultAfterUnloadAllIsReleased) {
    m_loader->InitManifest();
    Recorder rec;
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("a"), false);
    std::shared_ptr<Orv::LoadedAssetBundle> packEntry;
    bool packAnswered = false;
    auto pack = m_loader->LoadLoadedAssetBundleAsync(
        "UI/Base", Loader::LoadAssetBundleAsyncFinished::FromFunction([&](std::shared_ptr<Orv::LoadedAssetBundle> e) {
            packAnswered = true;
            packEntry = e;
        }));
    m_host->StartCoroutine(std::move(pack));
    // The entry is held here because UnloadAll empties the cache, after which the loader can no
    // longer be asked for it.
    auto inFlight = m_loader->GetLoadedAssetBundle("UI/Lonely");
    ASSERT_TRUE(inFlight->loading);
    m_loader->UnloadAll();
    // Both ends must be awaited: the routine reports through its callback, the other load just
    // through the flag of the entry held above.
    ASSERT_TRUE(RunUntil([&] { return packAnswered && !inFlight->loading; }));
    m_driver->Steps(3);
    EXPECT_EQ(inFlight->assetBundle(), nullptr);
    EXPECT_TRUE(rec.answers.empty());
    ASSERT_NE(packEntry, nullptr);
    EXPECT_EQ(packEntry->assetBundle(), nullptr);
    EXPECT_EQ(engine::AssetBundle::FindLoaded("rawassets/ui/lonely"), nullptr);
    EXPECT_EQ(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
    EXPECT_EQ(m_loader->CachedCount(), 0u);
    // The next generation loads the same bundles afresh.
    m_loader->InitManifest();
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Lonely")), "UI/Lonely");
}

TEST_F(BundleLoaderAsyncTest, RemoveInvalidBundleLeavesLoadingEntries) {
    m_loader->InitManifest();
    Recorder rec;
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", rec.Make("a"), false);
    auto entry = m_loader->GetLoadedAssetBundle("UI/Lonely");
    ASSERT_TRUE(entry->loading);
    // A loading entry has no bundle yet, just like a failed one. The loading flag has to tell them
    // apart, or the running load would lose its entry.
    m_loader->RemoveInvalidBundle();
    EXPECT_EQ(m_loader->GetLoadedAssetBundle("UI/Lonely"), entry);
    // A blocking load meanwhile gets the entry without bundle and opens no second copy.
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return !rec.answers.empty(); }));
    EXPECT_EQ(rec.answers, std::vector<std::string>{"a:UI/Lonely"});
    // Still the same object: the load fills the existing entry in place, so pointers taken while
    // it was loading stay valid.
    EXPECT_EQ(m_loader->GetLoadedAssetBundle("UI/Lonely"), entry);
}

TEST_F(BundleLoaderAsyncTest, PackRoutineLoadsDependenciesAndGivesTheEntry) {
    m_loader->InitManifest();
    std::shared_ptr<Orv::LoadedAssetBundle> got;
    m_host->StartCoroutine(m_loader->LoadLoadedAssetBundleAsync(
        "UI\\Panels\\Shop",
        Loader::LoadAssetBundleAsyncFinished::FromFunction([&](std::shared_ptr<Orv::LoadedAssetBundle> e) { got = e; })));
    ASSERT_TRUE(RunUntil([&] { return got != nullptr; }));
    // The routine gives the cached entry itself, found again under the forward slash spelling
    // although it was asked for with backslashes.
    EXPECT_EQ(got, m_loader->GetLoadedAssetBundle("UI/Panels/Shop"));
    // The entry is asked by asset name, "Shop", not by the whole path.
    EXPECT_EQ(Text(got->GetAssetObject<engine::TextAsset>("Shop")), "UI/Panels/Shop");
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/common"), nullptr);
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
}

TEST_F(BundleLoaderAsyncTest, SceneLoadGivesTheBundleHandle) {
    m_loader->InitManifest();
    std::shared_ptr<engine::Object> got;
    // A separate flag, since a null answer is possible too. Waiting for a non-null object would
    // not tell a null answer from none.
    bool answered = false;
    m_loader->LoadSceneAsync("UI/Lonely", Callback::FromFunction([&](std::shared_ptr<engine::Object> b) {
                                 answered = true;
                                 got = b;
                             }));
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    // A scene load answers with the bundle itself, not with an asset taken out of it.
    EXPECT_EQ(got, engine::AssetBundle::FindLoaded("rawassets/ui/lonely"));
    // Needed beside the comparison above, which would also hold if both sides were null.
    EXPECT_NE(got, nullptr);
}

}  // namespace
}  // namespace loadertest
