// The atlas template's container and the periodic sweep beside the facade.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "assets/AssetsUtils.h"
#include "assets/SpritesContainer.h"
#include "assets/UnloadUnusedAssets.h"
#include "engine/Time.h"
#include "engine/assets/Resources.h"

namespace {

using Orv::SpritesContainer;

// Checks a name lookup built from a sprite list, and a component that triggers a collection at a
// fixed interval. The first test drives the container through its states by hand: unfilled, set
// up, set up again, cleared. The second advances unscaled time in one-second frames and counts
// collections through a hook. Both create a FrameDriver before any game object.
std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name) {
    auto texture = std::make_shared<engine::Texture2D>(2, 2);
    auto sprite = engine::Sprite::Create(texture, engine::Rect{0, 0, 2, 2}, engine::Vector2{0.5f, 0.5f});
    sprite->SetName(name);
    return sprite;
}

TEST(SpritesContainerTest, SetupMapsTheListOnceAndClearEmptiesIt) {
    testsupport::FrameDriver driver;
    auto container = engine::GameObject::Create("Atlas")->AddComponent<SpritesContainer>();
    EXPECT_FALSE(container->hasSetUp);
    for (const std::string name : {"a", "b", "c"}) container->spriteList.emplace_back(name, MakeSprite(name));
    EXPECT_EQ(container->GetSpriteByName("a"), nullptr);  // not set up yet
    EXPECT_EQ(container->Setup(), container.get());
    EXPECT_TRUE(container->hasSetUp);
    EXPECT_EQ(container->Count(), 3u);
    EXPECT_EQ(container->GetSpriteByName("b")->GetName(), "b");
    EXPECT_EQ(container->GetSpriteByName("z"), nullptr);
    // Set up already: a later entry of the list is not taken.
    container->spriteList.emplace_back("d", MakeSprite("d"));
    container->Setup();
    EXPECT_EQ(container->Count(), 3u);
    EXPECT_EQ(container->GetSpriteByName("d"), nullptr);
    container->Clear();
    EXPECT_FALSE(container->hasSetUp);
    EXPECT_TRUE(container->spriteList.empty());
    // Clear reset the flag, so this Setup does run again, but over an emptied list. A count of 0
    // shows that no earlier mapping survived.
    container->Setup();
    EXPECT_EQ(container->Count(), 0u);
    EXPECT_EQ(container->GetSpriteByName("a"), nullptr);
}

TEST(UnloadUnusedAssetsTest, SweepsEvery120SecondsOfUnscaledTimeUntilItsObjectGoes) {
    testsupport::FrameDriver driver;
    int collections = 0;
    // The hook captures a local counter by reference, so it has to be removed before the test
    // returns.
    const int64_t hook = engine::GC::AddCollectHook([&] { ++collections; });
    auto facade = Orv::AssetsUtils::Instance();
    auto sweep = facade->gameObject()->GetComponent<Orv::UnloadUnusedAssets>();
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(sweep->interval, 120.0f);
    // An asset nothing holds but its bundle, for the sweep to find.
    auto bundle = testsupport::LoadBundle(testsupport::SpriteBundle("test/sweep", "icon"));
    ASSERT_NE(bundle->LoadAsset<engine::Sprite>("icon"), nullptr);

    engine::Time::setTimeScale(0.0f);  // the game's time stands still; the sweep does not
    // 119 frames of one second stay just below the interval of 120. The next frame reaches it, and
    // 120 more reach 240 for the second sweep.
    driver.Steps(119, 1.0f);
    EXPECT_EQ(collections, 0);
    driver.Step(1.0f);
    EXPECT_EQ(collections, 1);
    EXPECT_GE(engine::Resources::lastUnloadedCount(), 1u);
    driver.Steps(120, 1.0f);
    EXPECT_EQ(collections, 2);

    // The 240 seconds that follow would hold two more sweeps if the component outlived its object.
    engine::Object::Destroy(facade->gameObject());
    driver.Steps(240, 1.0f);
    EXPECT_EQ(collections, 2);
    engine::GC::RemoveCollectHook(hook);
}

}  // namespace
