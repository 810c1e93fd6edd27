// Bundle loader: assets found once are handed out again without the lookups, and only while
// that gives what the lookups would.
#include <gtest/gtest.h>

#include "LoaderFixture.h"
#include "engine/assets/Resources.h"

namespace loadertest {
namespace {

using BundleLoaderKnownAssetsTest = LoaderFixture;

TEST_F(BundleLoaderKnownAssetsTest, AnAssetSweptAsUnusedIsMadeAgain) {
    m_loader->InitManifest();
    auto first = m_loader->Load<engine::TextAsset>("UI/Lonely");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_loader->Load<engine::TextAsset>("UI/Lonely"), first);
    std::weak_ptr<engine::TextAsset> watch = first;
    first.reset();
    engine::Resources::UnloadUnusedAssets();  // nothing holds it but its bundle
    ASSERT_FALSE(engine::IsAlive(watch));
    auto again = m_loader->Load<engine::TextAsset>("UI/Lonely");
    ASSERT_TRUE(engine::IsAlive(again));
    EXPECT_EQ(Text(again), "UI/Lonely");
}

TEST_F(BundleLoaderKnownAssetsTest, AKnownAnswerByCallbackIsGivenBeforeTheIdAndLeavesNothingRegistered) {
    m_loader->InitManifest();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Lonely"), nullptr);
    std::string answer;
    const int32_t id = m_loader->LoadAsync<engine::TextAsset>(
        "UI/Lonely", Callback::FromFunction([&](std::shared_ptr<engine::Object> a) { answer = Text(a); }), false);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(answer, "UI/Lonely");
    EXPECT_EQ(m_loader->PendingCallbackCount(), 0u);
    // Known for one type only: another type still goes the whole way (and finds nothing).
    std::string other = "unset";
    EXPECT_EQ(m_loader->LoadAsync<engine::Texture2D>(
                  "UI/Lonely", Callback::FromFunction([&](std::shared_ptr<engine::Object> a) { other = Text(a); }), false),
              2);
    EXPECT_EQ(other, "<null>");
}

TEST_F(BundleLoaderKnownAssetsTest, AfterRemoveInvalidBundleAMissingDependencyIsTriedAgain) {
    m_loader->InitManifest();
    Hide("rawassets/ui/base");
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);  // a failed dependency does not stop it
    EXPECT_EQ(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
    Restore("rawassets/ui/base");
    Orv::FileUtils::Instance()->PurgeCachedEntries();
    m_loader->RemoveInvalidBundle();
    ASSERT_NE(m_loader->Load<engine::TextAsset>("UI/Panels/Shop"), nullptr);
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
}

TEST_F(BundleLoaderKnownAssetsTest, UnloadAllForgetsWhatWasKnown) {
    m_loader->InitManifest();
    auto before = m_loader->Load<engine::TextAsset>("UI/Lonely");
    m_loader->UnloadAll();
    EXPECT_TRUE(before->IsDestroyed());
    m_loader->InitManifest();
    auto after = m_loader->Load<engine::TextAsset>("UI/Lonely");
    ASSERT_TRUE(engine::IsAlive(after));
    EXPECT_NE(after, before);
}

}  // namespace
}  // namespace loadertest
