// The skeletal helpers: the data helpers over a component's data asset, the colour tweens of
// both skeleton components, and the depth sort of skeletal objects on canvases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "presentation/SkeletonTweenExtensions.h"
#include "presentation/SpineExtension.h"
#include "presentation/SpineObjSortCtrl.h"
#include "skeleton/SkeletonComponents.h"
#include "skeleton/SkeletonData.h"
#include "tween/Tween.h"

using namespace Orv;

namespace {

// Wraps the bytes without parsing them, so broken text can be put into an asset too. A fault shows
// up only when something reads the data.
std::shared_ptr<engine::SkeletonDataAsset> Asset(const std::string& text) {
    return std::make_shared<engine::SkeletonDataAsset>(std::vector<uint8_t>(text.begin(), text.end()));
}

// The durations and the event's values differ from one another, so a reader that mixes up entries
// or fields gives a wrong number.
constexpr const char* kData =
    R"({"animations": [{"name": "idle", "duration": 1.5}, {"name": "run", "duration": 0.5}],
        "events": [{"name": "step", "int": 2, "float": 0.5, "string": "left"}]})";

// The driver is a member, so it exists before a test body creates its first object, and each test
// gets a fresh one.
class SkeletonHelpers : public ::testing::Test {
protected:
    testsupport::FrameDriver driver;
};

}  // namespace

// Null stands for several cases alike: no asset, data without the list asked for, and data that
// cannot be read. Callers therefore check for null before they use a list, and FindAnimation
// returns null for an unknown name as well.
TEST_F(SkeletonHelpers, TheDataHelpersReadTheAssetQuietly) {
    auto go = engine::GameObject::Create("Hero", true);
    auto anim = go->AddComponent<skeleton::SkeletonAnimation>();
    auto graphic = engine::GameObject::Create("HeroUi", true)->AddComponent<skeleton::SkeletonGraphic>();
    EXPECT_EQ(SpineExtension::GetAnimations(anim), nullptr);  // no asset
    anim->skeletonDataAsset = Asset(kData);
    graphic->skeletonDataAsset = Asset(R"({"events": []})");
    ASSERT_TRUE(SpineExtension::GetAnimations(anim));
    EXPECT_EQ(SpineExtension::GetAnimations(anim)->size(), 2u);
    EXPECT_FLOAT_EQ(SpineExtension::FindAnimation(anim, "run")->duration, 0.5f);
    EXPECT_EQ(SpineExtension::FindAnimation(anim, "fly"), nullptr);
    auto events = SpineExtension::GetEvents(anim);
    ASSERT_TRUE(events && events->size() == 1u);
    EXPECT_EQ((*events)[0]->stringValue, "left");
    EXPECT_EQ((*events)[0]->intValue, 2);
    EXPECT_EQ(SpineExtension::GetAnimations(graphic), nullptr);  // the data has no such list

    testsupport::LogCapture logs;
    // The texts fail at different depths: empty, not JSON, a top level that is no object, a list
    // that is a number, an animation without a name, and an event whose name is a number. Both
    // getters must give null for each of them.
    for (const char* bad : {"", "not json", "[1,2]", R"({"animations": 3})", R"({"animations": [{"duration": 1}]})",
                            R"({"events": [{"name": 5}]})"}) {
        anim->skeletonDataAsset = Asset(bad);
        EXPECT_EQ(SpineExtension::GetAnimations(anim), nullptr) << bad;
        EXPECT_EQ(SpineExtension::GetEvents(anim), nullptr) << bad;
    }
    // The helpers report nothing even for broken data. The next call reads broken data directly
    // with false as its second argument, and that one does log.
    EXPECT_TRUE(logs.Messages().empty());
    EXPECT_EQ(skeleton::GetSkeletonData(Asset("{"), false), nullptr);
    EXPECT_FALSE(logs.Messages().empty());  // asked loudly
}

// The target depends on the component: SkeletonAnimation goes through the renderer on its own
// object, SkeletonGraphic through its own material. The calls made too early must pass without
// effect, so setup code may run before a renderer or material is there.
TEST_F(SkeletonHelpers, SetMainTextureGoesToTheRendererMaterialOrTheGraphicMaterial) {
    auto go = engine::GameObject::Create("Hero", true);
    auto anim = go->AddComponent<skeleton::SkeletonAnimation>();
    auto tex = std::make_shared<engine::Texture2D>(2, 2);
    SpineExtension::SetMainTexture(anim, tex);  // no renderer: nothing
    auto renderer = go->AddComponent<engine::MeshRenderer>();
    SpineExtension::SetMainTexture(anim, tex);  // no material: nothing
    renderer->sharedMaterial = std::make_shared<engine::Material>();
    SpineExtension::SetMainTexture(anim, tex);
    EXPECT_EQ(renderer->sharedMaterial->GetTexture("_MainTex"), tex);

    auto graphic = engine::GameObject::Create("HeroUi", true)->AddComponent<skeleton::SkeletonGraphic>();
    SpineExtension::SetMainTexture(graphic, tex);
    graphic->material = std::make_shared<engine::Material>();
    SpineExtension::SetMainTexture(graphic, tex);
    EXPECT_EQ(graphic->material->GetTexture("_MainTex"), tex);
}

// The result depends on the order of the two tweens. The colour tween is made first and writes all
// four channels; the fade runs after it, reads the colour as it then stands and replaces only
// alpha. The other way round, the colour tween would put alpha back to 1 in each step.
TEST_F(SkeletonHelpers, AFadeKeepsTakingTheOtherChannelsWhileAColourTweenRuns) {
    auto anim = engine::GameObject::Create("Hero", true)->AddComponent<skeleton::SkeletonAnimation>();
    auto color = SkeletonAnimationExtension::DoColor(anim, engine::Color(0, 0, 0, 1), 1);
    auto fade = SkeletonAnimationExtension::DoFade(anim, 0, 1);
    // Linear easing makes the halfway values plain: 1 towards 0 gives 0.5 after half of the
    // second. With the default OutQuad, progress at that point would be 0.75 and the channels
    // 0.25.
    color->SetEase(tween::Ease::Linear);
    fade->SetEase(tween::Ease::Linear);
    driver.Steps(1, 0.5f);
    // The colour tween wrote r, g, b = 0.5 (and a = 1); the fade then kept them and set a = 0.5.
    EXPECT_FLOAT_EQ(anim->skeletonColor.r, 0.5f);
    EXPECT_FLOAT_EQ(anim->skeletonColor.b, 0.5f);
    EXPECT_FLOAT_EQ(anim->skeletonColor.a, 0.5f);
    driver.Steps(1, 0.5f);
    EXPECT_FLOAT_EQ(anim->skeletonColor.r, 0);
    EXPECT_FLOAT_EQ(anim->skeletonColor.a, 0);

    auto graphic = engine::GameObject::Create("HeroUi", true)->AddComponent<skeleton::SkeletonGraphic>();
    auto g = SkeletonGraphicExtension::DoColor(graphic, engine::Color(1, 0, 0, 0.5f), 0.25f);
    EXPECT_EQ(g->ease(), tween::Ease::OutQuad);  // the library's default
    // One step of 0.5 s passes the 0.25 s duration, and the colour must stop exactly on its target
    // without overshooting.
    driver.Steps(1, 0.5f);
    EXPECT_TRUE(graphic->color == engine::Color(1, 0, 0, 0.5f));
    // The shared pointer still holds the component after its object is destroyed, so a null check
    // would not notice. Starting a tween on it has to throw.
    engine::Object::DestroyImmediate(graphic->gameObject());
    EXPECT_THROW(SkeletonGraphicExtension::DoFade(graphic, 0, 1), std::runtime_error);
}

// The highest object gets minSortingOrder and each lower one the next number. For heights 0, 10,
// -10, 4 from 100, the object at 10 gets 100, the one at 4 gets 101, the one at 0 gets 102 and the
// one at -10 gets 103; listed in the order added, that is 102, 100, 103, 101.
TEST_F(SkeletonHelpers, SortOrdersFollowWorldHeightHighestFirst) {
    struct Case {
        std::vector<float> heights;
        int minOrder;
        std::vector<int> orders;  // per object, in the order added
    };
    const std::vector<Case> cases = {
        {{5, 1, 3}, 11000, {11000, 11002, 11001}},
        {{5, 1, 3}, 0, {0, 2, 1}},
        {{-2}, 7, {7}},
        {{0, 10, -10, 4}, 100, {102, 100, 103, 101}},
    };
    for (const Case& c : cases) {
        auto ctrl = engine::GameObject::Create("Sorter", true)->AddComponent<SpineObjSortCtrl>();
        EXPECT_EQ(ctrl->minSortingOrder, 11000);
        ctrl->minSortingOrder = c.minOrder;
        std::vector<std::shared_ptr<engine::GameObject>> objs;
        for (float y : c.heights) {
            auto o = engine::GameObject::Create("Spine", true);
            o->transform()->SetPosition({0, y, 0});
            // The test adds no canvas itself, so AddSpineObj has to provide one and switch on
            // overrideSorting.
            ctrl->AddSpineObj(o);
            EXPECT_TRUE(o->GetComponent<engine::Canvas>()->overrideSorting);
            objs.push_back(o);
        }
        // Nobody calls SortObj here: the sorter has to assign the orders by itself within one step
        // of 0.02 s.
        driver.Step(0.02f);
        for (std::size_t i = 0; i < objs.size(); ++i)
            EXPECT_EQ(objs[i]->GetComponent<engine::Canvas>()->sortingOrder, c.orders[i]) << i;
        // Removes the sorter before the next case, so that only one is running at a time. The
        // sorted objects are not destroyed here.
        engine::Object::DestroyImmediate(ctrl->gameObject());
    }
}

// The list goes from a, b, a, bare to b, a, bare when the first a is removed, and to a, bare once
// b is destroyed and SortObj has run. Removing an object that was never listed changes nothing.
TEST_F(SkeletonHelpers, DestroyedEntriesLeaveTheListAndOnesWithoutACanvasGetNoOrder) {
    auto ctrl = engine::GameObject::Create("Sorter", true)->AddComponent<SpineObjSortCtrl>();
    auto a = engine::GameObject::Create("A", true);
    auto b = engine::GameObject::Create("B", true);
    auto bare = engine::GameObject::Create("Bare", true);
    a->transform()->SetPosition({0, 3, 0});
    b->transform()->SetPosition({0, 1, 0});
    bare->transform()->SetPosition({0, 2, 0});
    ctrl->AddSpineObj(a);
    ctrl->AddSpineObj(b);
    ctrl->AddSpineObj(a);  // listed twice
    // Going around AddSpineObj is what leaves this object without a canvas. SortObj must keep it
    // in the list, give it no order and add no canvas to it.
    ctrl->spineObjList.push_back(bare);  // written directly, without a canvas
    ctrl->RemoveSpineObj(a);             // the first occurrence only
    ctrl->RemoveSpineObj(engine::GameObject::Create("Other", true));
    ASSERT_EQ(ctrl->spineObjList.size(), 3u);
    // The list holds its own reference to b, so the pointer in it stays non-null after the
    // destruction. SortObj has to recognise a destroyed object, not just an empty pointer.
    engine::Object::DestroyImmediate(b);
    ctrl->SortObj();
    ASSERT_EQ(ctrl->spineObjList.size(), 2u);
    EXPECT_EQ(ctrl->spineObjList[0], a);
    EXPECT_EQ(ctrl->spineObjList[1], bare);
    EXPECT_EQ(a->GetComponent<engine::Canvas>()->sortingOrder, 11000);
    EXPECT_EQ(bare->GetComponent<engine::Canvas>(), nullptr);
}
