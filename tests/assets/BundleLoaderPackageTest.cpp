// Bundle loader: bundles read from inside the installed package. Each test needs the shared
// file access made with its own package, so each runs in a process of its own (as ctest runs
// them) and skips otherwise.
#include <gtest/gtest.h>

#include "LoaderFixture.h"

namespace loadertest {
namespace {

using BundleLoaderPackageTest = PackagedLoaderFixture;

TEST_F(BundleLoaderPackageTest, BundlesAreReadFromTheInstalledPackage) {
    if (!PackageOnly()) GTEST_SKIP() << "the shared file access searches an earlier test's package";
    m_loader->InitManifest();
    EXPECT_TRUE(m_loader->HasManifest());
    EXPECT_EQ(Text(m_loader->Load<engine::TextAsset>("UI/Panels/Shop")), "UI/Panels/Shop");
    EXPECT_NE(engine::AssetBundle::FindLoaded("rawassets/ui/base"), nullptr);
}

TEST_F(BundleLoaderPackageTest, CallbackLoadReadsFromTheInstalledPackage) {
    if (!PackageOnly()) GTEST_SKIP() << "the shared file access searches an earlier test's package";
    m_loader->InitManifest();
    std::vector<std::string> answers;
    auto callback = Callback::FromFunction([&](std::shared_ptr<engine::Object> x) { answers.push_back(Text(x)); });
    m_loader->LoadAsync<engine::TextAsset>("UI\\Panels\\Shop", callback, true);
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"UI/Panels/Shop"});
}

}  // namespace
}  // namespace loadertest
