// Bundle loader: names, the blocking form, the cache of failed entries, the manifest, and the
// callback form on bundles already cached (answered within the call, no worker load).
#include <gtest/gtest.h>

#include <algorithm>

#include "LoaderFixture.h"
#include "LogCapture.h"
#include "engine/PlayerPrefs.h"
#include "engine/assets/Texture2D.h"
#include "native/I18nUtils.h"

namespace loadertest {
namespace {

// What one path turns into: the bundle's name, the file it is read from and the asset looked up
// inside it.
struct NameCase {
    std::string path, bundleName, bundlePath, assetName;
};

// Bundle names are lower case with "rawassets/" in front, and files add "assetbundle/" before
// that. The asset name is the last part of the path with its case kept: "UI/Panels/Shop" gives
// "Shop", "ui/panels/shop" gives "shop".
TEST(BundleLoaderNames, PathsGiveBundleNamesFilesAndAssetNames) {
    const std::vector<NameCase> cases{
        {"UI\\Panels\\Shop", "rawassets/ui/panels/shop", "assetbundle/rawassets/ui/panels/shop", "Shop"},
        {"UI/Panels/Shop", "rawassets/ui/panels/shop", "assetbundle/rawassets/ui/panels/shop", "Shop"},
        {"ui/panels/shop", "rawassets/ui/panels/shop", "assetbundle/rawassets/ui/panels/shop", "shop"},
        {"UI/Atlas/Common!Altas", "rawassets/ui/atlas/common!altas", "assetbundle/rawassets/ui/atlas/common!altas",
         "Common"},
        {"Shop", "rawassets/shop", "assetbundle/rawassets/shop", "Shop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string slashed = c.path;
        // The bundle name is built from a path with forward slashes, so they are converted first.
        // AssetName gets the path as written and has to cope with backslashes itself.
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        EXPECT_EQ(Loader::AssetBundleFullName(slashed), c.bundleName);
        EXPECT_EQ(Loader::AssetBundlePath(Loader::AssetBundleFullName(slashed)), c.bundlePath);
        // For "UI/Atlas/Common!Altas" the mark from "!" on is cut here, giving "Common", while the
        // bundle name keeps it as "common!altas".
        EXPECT_EQ(Loader::AssetName(c.path), c.assetName);
    }
}

using BundleLoaderTest = LoaderFixture;

TEST_F(BundleLoaderTest, ThreeSpellingsShareOneEntry) {
    m_loader->InitManifest();
    const std::vector<std::string> spellings{"UI\\Panels\\Shop", "UI/Panels/Shop", "ui/panels/shop"};
    std::shared_ptr<Orv::LoadedAssetBundle> first;
    for (const auto& path : spellings) {
        SCOPED_TRACE(path);
        // The lower-case spelling gives the asset name "shop" and must still find the same asset
        // as the other two.
        EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>(path)), "UI/Panels/Shop");
        auto entry = m_loader->GetLoadedAssetBundle(path);
        ASSERT_NE(entry, nullptr);
        if (!first) first = entry;
        // Pointer equality, so a second entry with the same content would fail.
        EXPECT_EQ(entry, first);
        EXPECT_EQ(m_loader->CachedCount(), 3u);  // the bundle and its two dependencies
    }
}

TEST_F(BundleLoaderTest, DependenciesAreLoadedWithTheBundle) {
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);
    // Asks the engine rather than the cache, since a cache entry can exist without a bundle.
    for (const std::string name : {"rawassets/ui/base", "rawassets/ui/common", "rawassets/ui/panels/shop"})
        EXPECT_NE(engine::AssetBundle::FindLoaded(name), nullptr) << name;
}

TEST_F(BundleLoaderTest, AtlasMarkIsDroppedFromTheAssetName) {
    m_loader->InitManifest();
    // The bundle is found with the mark and the asset without it. Dropping the mark from both, or
    // from neither, would make this null.
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Atlas/Common!Altas")), "atlas");
}

TEST_F(BundleLoaderTest, MissingBundleStaysFailedUntilRemoveInvalidBundle) {
    m_loader->InitManifest();
    Hide("rawassets/ui/lonely");
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    // The file is back, but the failed entry is still cached, so the next load must still give
    // null.
    Restore("rawassets/ui/lonely");
    // The failed entry answers without searching the roots again.
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    EXPECT_EQ(m_loader->CachedCount(), 1u);
    // Removing the failed entry is what allows another attempt: the count goes from 1 to 0 and the
    // next load reads the restored file.
    m_loader->RemoveInvalidBundle();
    EXPECT_EQ(m_loader->CachedCount(), 0u);
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Lonely")), "UI/Lonely");
}

TEST_F(BundleLoaderTest, RemoveInvalidBundleKeepsLoadedEntries) {
    m_loader->InitManifest();
    Hide("rawassets/ui/lonely");
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    m_loader->RemoveInvalidBundle();
    // Four entries before, the shop bundle with its two dependencies and the failed lonely one.
    // Three remain, so just the failed one was dropped.
    EXPECT_EQ(m_loader->CachedCount(), 3u);
    EXPECT_EQ(m_loader->GetLoadedAssetBundle("UI/Lonely"), nullptr);
}

// A dependency that cannot be read neither stops the bundle that needs it nor keeps the other
// dependency from loading.
TEST_F(BundleLoaderTest, BundleWithMissingDependencyStillAnswers) {
    m_loader->InitManifest();
    Hide("rawassets/ui/common");
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Panels/Shop")), "UI/Panels/Shop");
    auto dependency = m_loader->GetLoadedAssetBundle("UI/Common");
    ASSERT_NE(dependency, nullptr);
    // The failed dependency keeps an entry without a bundle, so a caller must check the bundle as
    // well as the entry.
    EXPECT_EQ(dependency->assetBundle(), nullptr);
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
}

TEST_F(BundleLoaderTest, AssetOfAnotherNameOrTypeIsNull) {
    m_loader->InitManifest();
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Panels/Shop")->text(), "UI/Panels/Shop");
    // The bundle is loaded and its entry valid; an unknown asset name alone makes the result null.
    EXPECT_EQ(m_loader->LoadLoadedAssetBundle("UI/Panels/Shop")->GetAssetObject<engine::TextAsset>("Other"), nullptr);
    // The name fits but the type does not. The result is null, not an object of the wrong type.
    EXPECT_EQ(m_loader->Load<engine::Texture2D>("UI/Panels/Shop"), nullptr);
}

TEST_F(BundleLoaderTest, WithoutManifestOneErrorAndNoDependencies) {
    // Hides the bundle that holds the manifest. The log is captured before InitManifest so that
    // its error is counted.
    Hide("assetbundle");
    testsupport::LogCapture log;
    m_loader->InitManifest();
    EXPECT_FALSE(m_loader->HasManifest());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Panels/Shop")), "UI/Panels/Shop");
    EXPECT_EQ(m_loader->CachedCount(), 1u);  // no dependency was asked for
    // Still the one error from InitManifest: loading without a manifest skips the dependencies and
    // reports nothing more.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    // A readable manifest later is taken.
    Restore("assetbundle");
    // A failed InitManifest is not final; it may be called again once the file can be read.
    m_loader->InitManifest();
    EXPECT_TRUE(m_loader->HasManifest());
}

TEST_F(BundleLoaderTest, CachedCallbackLoadAnswersBeforeItReturns) {
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    std::vector<std::string> answers;
    // The callback runs before the id is returned, so code in a callback cannot rely on the caller
    // having stored the id.
    const int32_t id = m_loader->LoadAsync<engine::TextAsset>(
        "UI/Lonely", Callback::FromFunction([&](std::shared_ptr<engine::Object> a) { answers.push_back(Text(a)); }),
        false);
    // The blocking load above took no id, so the first callback load gets 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(answers, std::vector<std::string>{"UI/Lonely"});
    EXPECT_EQ(m_loader->PendingCallbackCount(), 0u);  // the answered id is forgotten
}

TEST_F(BundleLoaderTest, CachedFailedBundleAnswersNullByCallback) {
    m_loader->InitManifest();
    Hide("rawassets/ui/lonely");
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    int calls = 0;
    // Starts as a real object, so that the null checked below can come from the callback alone.
    std::shared_ptr<engine::Object> got = std::make_shared<engine::TextAsset>("x");
    m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", Callback::FromFunction([&](std::shared_ptr<engine::Object> a) {
                                               ++calls;
                                               got = a;
                                           }),
                                           false);
    // Counted without running a frame: a cached failure answers inside the call, like a cached
    // success.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
}

TEST_F(BundleLoaderTest, CancelOfAnsweredOrUnknownIdChangesNothing) {
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    int calls = 0;
    auto cb = Callback::FromFunction([&](std::shared_ptr<engine::Object>) { ++calls; });
    const int32_t answered = m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", cb, false);
    // An id already answered, then three that were not handed out: 0 lies below the first id, 99
    // is far above the last and -1 is negative.
    for (int32_t id : {answered, 0, 99, -1}) {
        SCOPED_TRACE(id);
        m_loader->CancelAsync(id);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(m_loader->CachedCount(), 1u);
    }
    // The next id follows directly, so cancelling neither used up an id nor set the count back.
    EXPECT_EQ(m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", cb, false), answered + 1);
    EXPECT_EQ(calls, 2);
}

// Unloading clears the manifest, the cache, the open bundles and the id count together. The loader
// needs InitManifest again before dependencies can be resolved.
TEST_F(BundleLoaderTest, UnloadAllForgetsEverythingAndIdsRestart) {
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);
    auto cb = Callback::FromFunction([](std::shared_ptr<engine::Object>) {});
    EXPECT_EQ(m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", cb, false), 1);
    EXPECT_EQ(m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", cb, false), 2);
    m_loader->UnloadAll();
    EXPECT_FALSE(m_loader->HasManifest());
    EXPECT_EQ(m_loader->CachedCount(), 0u);
    EXPECT_EQ(engine::AssetBundle::FindLoaded("rawassets/ui/panels/shop"), nullptr);
    // The manifest's own bundle must be closed too, not just those loaded through the cache.
    EXPECT_EQ(engine::AssetBundle::FindLoaded("assetbundle"), nullptr);
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);
    // Ids start at 1 again, so one kept from before UnloadAll can equal a new one and must not be
    // used to cancel afterwards.
    EXPECT_EQ(m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", cb, false), 1);
}

struct LangCase {
    std::string path, expected;
};

TEST_F(BundleLoaderTest, LanguageVariantFirstThenPlainPath) {
    engine::PlayerPrefs::SetString("current_lang", "ZH");
    m_loader->InitManifest();
    const std::vector<LangCase> cases{
        {"UI/Panels/Shop", "zh/UI/Panels/Shop"},  // the variant exists
        {"UI/Lonely", "UI/Lonely"},               // no variant: the plain path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (Orv::I18nUtils::Instance()->CurLang() != "ZH") GTEST_SKIP() << "language fixed by an earlier test";
        // The blocking form goes first, so what the callback form needs is already cached when it
        // is called below.
        EXPECT_EQ(Text(m_loader->LoadI18n<engine::TextAsset>(c.path)), c.expected);
        std::string byCallback;
        m_loader->LoadAsyncI18n<engine::TextAsset>(
            c.path, Callback::FromFunction([&](std::shared_ptr<engine::Object> a) { byCallback = Text(a); }), false);
        // Read straight after the call, with no frame in between: with the bundles cached, the
        // callback has already run, also when the plain path is the one that answers.
        EXPECT_EQ(byCallback, c.expected);
    }
    // Preferences outlive the fixture's loader, so the key is removed for the tests that follow.
    engine::PlayerPrefs::DeleteKey("current_lang");
}

}  // namespace
}  // namespace loadertest
