// Unloading bundles with and without their assets, and the sweep of unused assets.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TestComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"

using namespace engine;
using namespace testsupport;
using assettest::Probe;

namespace {

// Every test starts with bundle "ui" loaded but none of its assets asked for yet, so the sweep
// counts below cover just what the test itself loads.
class Unloading : public ::testing::Test {
protected:
    void SetUp() override {
        assettest::RegisterTestTypes();
        BundleWriter w = SpriteBundle("ui", "icon");
        // The root's Probe points at the sprite, at the child's Probe and at its own root, and the
        // child points back. With these loops plain reference counts never reach zero, so the
        // sweep has to tell outside holders from inner ones.
        Json root = NodeDoc("Panel", {ComponentDoc("Probe", {{"sprite", AssetRef("icon")}, {"peer", ObjectRef("child", "Probe")},
                                                             {"target", ObjectRef("root")}})},
                            {NodeDoc("Child", {ComponentDoc("Probe", {{"target", ObjectRef("root")}})})});
        root["id"] = "root";
        root["children"][0]["id"] = "child";
        w.AddJson(AssetKind::Template, "Panel", TemplateDoc(root));
        bundle = LoadBundle(w);
        ASSERT_TRUE(bundle);
    }
    void TearDown() override {
        // Unloading comes first, so that the sweep after it meets templates that no longer belong
        // to a loaded bundle.
        AssetBundle::UnloadAllAssetBundles(true);
        Resources::UnloadUnusedAssets();  // templates a test left behind unheld
    }

    std::size_t Sweep() {
        Resources::UnloadUnusedAssets();
        // The count is read straight after the call, with no frame in between, although the
        // returned operation reports done only after a step.
        return Resources::lastUnloadedCount();
    }

    FrameDriver frames;
    LogCapture log;
    std::shared_ptr<AssetBundle> bundle;
};

}  // namespace

TEST_F(Unloading, UnloadWithoutObjectsLeavesLoadedAssetsAliveAndTheListWithoutTheBundle) {
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    auto panel = bundle->LoadAsset<GameObject>("Panel");
    bundle->Unload(false);
    EXPECT_FALSE(bundle->isLoaded());
    // The test's pointer still keeps the C++ object, so it can be questioned, but the engine
    // counts it as destroyed.
    EXPECT_FALSE(IsAlive(bundle));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(IsAlive(sprite));
    EXPECT_TRUE(IsAlive(sprite->texture()));
    EXPECT_TRUE(IsAlive(panel));
    EXPECT_TRUE(Instantiate(panel));
    // The name "ui" is free again once the first bundle has left the list. The new bundle makes
    // its own sprite and does not pick up the surviving one.
    auto again = LoadBundle(SpriteBundle("ui", "icon"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->LoadAsset<Sprite>("icon"), sprite);
}

TEST_F(Unloading, TemplateOfABundleUnloadedWithoutObjectsGoesWithTheSweepOnceUnheld) {
    auto held = bundle->LoadAsset<GameObject>("Panel");
    std::weak_ptr<GameObject> panel = held;
    bundle->Unload(false);
    // The local pointer holds the template, and the template holds the sprite and texture, so
    // nothing goes.
    EXPECT_EQ(Sweep(), 0u);
    EXPECT_TRUE(IsAlive(held));
    held.reset();
    // One is counted, the template. While the bundle is still loaded, the same sweep also counts
    // its sprite and texture and gives 3.
    EXPECT_EQ(Sweep(), 1u);
    EXPECT_TRUE(panel.expired());
}

TEST_F(Unloading, UnloadWithObjectsDestroysWhatTheBundleMadeButNotCopies) {
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    auto texture = sprite->texture();
    auto panel = bundle->LoadAsset<GameObject>("Panel");
    auto copy = Instantiate(panel);
    bundle->Unload(true);
    EXPECT_FALSE(IsAlive(sprite));
    EXPECT_FALSE(IsAlive(texture));
    EXPECT_TRUE(texture->GetRawTextureData().empty());  // its memory went at once
    EXPECT_FALSE(IsAlive(panel));
    EXPECT_TRUE(IsAlive(copy));
    // The copy shared the sprite with its template instead of owning one, so it outlives the
    // bundle with a dead reference.
    EXPECT_FALSE(IsAlive(copy->GetComponent<Probe>()->sprite));
}

TEST_F(Unloading, SweepDropsAssetsNothingHoldsAndThenWhatOnlyTheyHeld) {
    // The temporary pointer is gone after this statement, which leaves the loaded bundle as what
    // keeps the sprite for the next line.
    std::weak_ptr<Sprite> sprite = bundle->LoadAsset<Sprite>("icon");
    std::weak_ptr<Texture2D> texture = sprite.lock()->texture();
    // The texture is held by the sprite alone, so it becomes free only once the sprite has gone;
    // one sweep must follow that chain to reach 2.
    EXPECT_EQ(Sweep(), 2u);
    EXPECT_TRUE(sprite.expired());
    EXPECT_TRUE(texture.expired());
    EXPECT_TRUE(bundle->LoadAsset<Sprite>("icon"));  // made again on the next load
}

TEST_F(Unloading, SweepKeepsWhatIsHeldAndWhatHeldAssetsHold) {
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    EXPECT_EQ(Sweep(), 0u);
    EXPECT_TRUE(IsAlive(sprite->texture()));
    auto texture = sprite->texture();
    sprite.reset();
    // Now the sprite has no holder while the local pointer keeps its texture, so exactly one goes.
    EXPECT_EQ(Sweep(), 1u);
    EXPECT_TRUE(IsAlive(texture));
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("icon"), texture);
}

TEST_F(Unloading, TemplateIsHeldThroughAnyOfItsObjectsOrComponents) {
    using Holder = std::function<std::shared_ptr<Object>(const std::shared_ptr<GameObject>&)>;
    // Each entry keeps a different part of the tree as the sole outside pointer. The lambdas take
    // auto, so calling GetComponent<Probe> on the dependent type needs the template keyword.
    const std::pair<const char*, Holder> holders[] = {
        {"root", [](auto& t) { return t; }},
        {"component", [](auto& t) { return t->template GetComponent<Probe>(); }},
        {"child", [](auto& t) { return t->transform()->GetChild(0)->gameObject(); }},
        {"child transform", [](auto& t) { return t->transform()->GetChild(0); }},
    };
    for (const auto& [label, hold] : holders) {
        SCOPED_TRACE(label);
        std::shared_ptr<Object> held = hold(bundle->LoadAsset<GameObject>("Panel"));
        // Loading again returns the stored template, so this watches the same tree that held
        // belongs to without holding it.
        std::weak_ptr<GameObject> panel = bundle->LoadAsset<GameObject>("Panel");
        EXPECT_EQ(Sweep(), 0u);
        EXPECT_FALSE(panel.expired());
        held.reset();
        EXPECT_EQ(Sweep(), 3u);  // the template, then the sprite and texture it held
        EXPECT_TRUE(panel.expired());
    }
}

TEST_F(Unloading, CopiesHoldTheAssetsTheyReferToButNotTheirTemplate) {
    auto copy = Instantiate(bundle->LoadAsset<GameObject>("Panel"));
    std::weak_ptr<GameObject> panel = bundle->LoadAsset<GameObject>("Panel");
    // Only the template goes. The copy's Probe holds the sprite, which holds the texture, while no
    // pointer leads from the copy back to its template.
    EXPECT_EQ(Sweep(), 1u);
    EXPECT_TRUE(panel.expired());
    EXPECT_TRUE(IsAlive(copy->GetComponent<Probe>()->sprite));
}

TEST_F(Unloading, SweepIsDoneInALaterFrame) {
    auto op = Resources::UnloadUnusedAssets();
    EXPECT_FALSE(op->isDone());
    frames.Step();
    EXPECT_TRUE(op->isDone());
}

TEST_F(Unloading, UnloadAllEmptiesTheList) {
    ASSERT_TRUE(LoadBundle(SpriteBundle("other", "x")));
    // The two are "ui" from SetUp and "other". The pointer to the latter was dropped at once, so
    // the list itself keeps a loaded bundle.
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
    EXPECT_EQ(AssetBundle::FindLoaded("other")->GetName(), "other");
    AssetBundle::UnloadAllAssetBundles(false);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(AssetBundle::FindLoaded("other"), nullptr);
}
