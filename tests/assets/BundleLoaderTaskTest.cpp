// Bundle loader: the awaitable forms, with bundles loaded on the worker pool.
#include <gtest/gtest.h>

#include "LoaderFixture.h"
#include "engine/PlayerPrefs.h"
#include "native/I18nUtils.h"

namespace loadertest {
namespace {

class BundleLoaderTaskTest : public LoaderFixture {
protected:
    // Steps frames until the task completes; true when it completed without a fault.
    template <class T>
    bool Finish(const tasks::Task<T>& task) {
        // A timeout and a fault both give false. A task that ends with a null result still counts
        // as finished, so callers check the result themselves.
        return RunUntil([&] { return task.IsCompleted(); }) && !task.IsFaulted();
    }
};

// The expected text is what Text gives for the result, so "<null>" stands for a task that
// completes normally with no asset.
struct TaskCase {
    std::string path;
    bool withAsync;
    std::string expected;
};

TEST_F(BundleLoaderTaskTest, AwaitableLoadYieldsTheAssetAfterItsDependencies) {
    m_loader->InitManifest();
    const std::vector<TaskCase> cases{
        {"UI/Panels/Shop", false, "UI/Panels/Shop"},
        {"UI\\Lonely", true, "UI/Lonely"},
        {"UI/Nothing", false, "<null>"},
        {"UI/Nothing", true, "<null>"},
    };
    // The cache is not cleared between rows. The first row brings in the shop bundle with its
    // dependencies, and the second "UI/Nothing" row meets the failed entry left by the first one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto task = m_loader->LoadAsync<engine::TextAsset>(c.path, c.withAsync);
        ASSERT_TRUE(Finish(task));
        EXPECT_EQ(Text(task.Result()), c.expected);
    }
    for (const std::string name : {"rawassets/ui/base", "rawassets/ui/common", "rawassets/ui/panels/shop"})
        EXPECT_NE(engine::AssetBundle::FindLoaded(name), nullptr) << name;
    // Everything cached and withAsync false: complete inside the call, and no async id is used.
    auto cached = m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", false);
    EXPECT_TRUE(cached.IsCompleted());
    // Still 0 after five awaitable loads: the ids belong to the callback form.
    EXPECT_EQ(m_loader->LastAsyncId(), 0);
    // Another type: null.
    auto other = m_loader->LoadAsync<engine::Texture2D>("UI/Panels/Shop", true);
    ASSERT_TRUE(Finish(other));
    EXPECT_EQ(other.Result(), nullptr);
}

TEST_F(BundleLoaderTaskTest, TwoAwaitsOfOneBundleShareItsLoad) {
    m_loader->InitManifest();
    auto first = m_loader->LoadLoadedAssetBundleAsync("UI/Lonely");
    // No frame runs between the two calls, so this one finds the first load in progress. The paths
    // differ in case alone and lead to the same bundle name.
    auto second = m_loader->LoadLoadedAssetBundleAsync("ui/lonely");
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(second));
    // Compares pointers: both tasks yield the one shared entry, not two entries with equal
    // content.
    EXPECT_EQ(first.Result(), second.Result());
    EXPECT_NE(first.Result()->assetBundle(), nullptr);
    auto scene = m_loader->LoadSceneAsync("UI/Panels/Shop");
    ASSERT_TRUE(Finish(scene));
    EXPECT_EQ(scene.Result()->GetName(), "rawassets/ui/panels/shop");
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/common"), nullptr);  // dependencies first
}

TEST_F(BundleLoaderTaskTest, AMissingBundleYieldsNullAndStaysFailed) {
    m_loader->InitManifest();
    Hide("rawassets/ui/lonely");
    auto task = m_loader->LoadAsync<engine::TextAsset>("UI/Lonely", true);
    // A missing bundle is an ordinary null result, not a fault; Finish would return false on a
    // fault.
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task.Result(), nullptr);
    // The file is still hidden and the failed entry is cached, so the scene form must also end in
    // null instead of waiting.
    auto scene = m_loader->LoadSceneAsync("UI/Lonely");
    ASSERT_TRUE(Finish(scene));
    EXPECT_EQ(scene.Result(), nullptr);
}

TEST_F(BundleLoaderTaskTest, WithoutItsHostTheTaskFaults) {
    m_loader->InitManifest();
    // The host runs the loader's coroutines. It is destroyed at once, not at the end of the frame,
    // so that it is already gone when the load is asked for.
    engine::Object::DestroyImmediate(m_host->gameObject());
    auto task = m_loader->LoadAsync<engine::TextAsset>("UI/Panels/Shop", false);
    // Checked without running a frame: the task must fault inside the call, since nothing is left
    // that could complete it later.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_TRUE(task.IsFaulted());
}

TEST_F(BundleLoaderTaskTest, LanguageVariantFirstThenPlainPath) {
    engine::PlayerPrefs::SetString("current_lang", "ZH");
    // The language may already be settled for this process, in which case the preference written
    // above has no effect and the variant cannot be tested.
    if (Orv::I18nUtils::Instance()->CurLang() != "ZH") GTEST_SKIP() << "language fixed by an earlier test";
    m_loader->InitManifest();
    auto variant = m_loader->LoadAsyncI18n<engine::TextAsset>("UI/Panels/Shop", false);
    // Started while the variant load may still be running. No variant exists for this path, so the
    // task has to go on to the plain one by itself.
    auto plain = m_loader->LoadAsyncI18n<engine::TextAsset>("UI/Lonely", true);
    ASSERT_TRUE(Finish(variant));
    ASSERT_TRUE(Finish(plain));
    EXPECT_EQ(Text(variant.Result()), "zh/UI/Panels/Shop");
    EXPECT_EQ(Text(plain.Result()), "UI/Lonely");
    engine::PlayerPrefs::DeleteKey("current_lang");
}

}  // namespace
}  // namespace loadertest
