// Shaders found by name (built in and from loaded bundles), materials made from them, and the
// template fields that refer to them or carry dictionaries.
#include <gtest/gtest.h>

#include <memory>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Graphic.h"
#include "presentation/EffectHelpers.h"
#include "presentation/SpineObjSortCtrl.h"

using namespace engine;
using namespace testsupport;

namespace {

// Gives one shader a name of its own and leaves the other without one. "blur" is the asset's name
// inside the bundle and "UI/UIGaussianBlurLayer" the name Find answers to, while "Effects/Old" has
// to serve as both. The template test relies on this difference: it refers to the asset as "blur"
// and then looks the same shader up by its long name.
BundleWriter ShaderBundle() {
    BundleWriter w("shaders");
    w.AddJson(AssetKind::Shader, "blur", {{"name", "UI/UIGaussianBlurLayer"}, {"passCount", 3}});
    w.AddJson(AssetKind::Shader, "Effects/Old", {{"supported", false}});
    return w;
}

TEST(Shader, FoundByNameAmongBuiltInOnesAndThoseOfLoadedBundles) {
    FrameDriver driver;
    auto builtIn = Shader::Find("UI/Default");
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->passCount(), 1);
    EXPECT_TRUE(builtIn->isSupported());
    // The null here makes the later hit meaningful: the name becomes known through the bundle and
    // is not built in.
    EXPECT_EQ(Shader::Find("UI/UIGaussianBlurLayer"), nullptr);

    auto bundle = LoadBundle(ShaderBundle());
    ASSERT_TRUE(bundle);
    auto blur = Shader::Find("UI/UIGaussianBlurLayer");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->passCount(), 3);
    auto old = Shader::Find("Effects/Old");  // the asset's name when the file names none
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->isSupported());
    EXPECT_EQ(Shader::Find("ui/uigaussianblurlayer"), nullptr);  // names are exact

    // The material and its clone are compared by shader pointer, so cloning a material must share
    // the shader and not copy it.
    auto mat = std::make_shared<Material>(blur);
    EXPECT_EQ(mat->shader(), blur);
    EXPECT_EQ(mat->shaderName(), "UI/UIGaussianBlurLayer");
    EXPECT_EQ(mat->Clone()->shader(), blur);

    // blur and mat still hold the shader at this point, so a name has to leave the lookup with its
    // bundle, not when the last reference goes.
    bundle->Unload(true);
    EXPECT_EQ(Shader::Find("UI/UIGaussianBlurLayer"), nullptr);
}

// One bad description does not stop the bundle from loading. Each asset fails on its own with a
// null result, and the log names the offending key: a passCount of 0 is out of range, and "passes"
// is not a known key.
TEST(Shader, ABadDescriptionIsRefusedWithItsReason) {
    FrameDriver driver;
    LogCapture log;
    BundleWriter w("bad");
    w.AddJson(AssetKind::Shader, "zero", {{"passCount", 0}});
    w.AddJson(AssetKind::Shader, "odd", {{"passes", 2}});
    auto bundle = LoadBundle(w);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<Shader>("zero"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<Shader>("odd"), nullptr);
    EXPECT_TRUE(log.Contains("passCount"));
    EXPECT_TRUE(log.Contains("passes"));
}

// The controller does its work during a step, so the material is looked at only after the driver
// has run. A size of 3 reaches the material as 2 and a size of -1 as 0.
TEST(ShaderController, GivesItsImageOneMaterialOfTheShaderAndClampsTheSize) {
    FrameDriver driver;
    auto shader = std::make_shared<Shader>("UI/Wobble");
    auto go = GameObject::Create("Pic", true);
    auto image = go->AddComponent<ui::Image>();
    auto sc = go->AddComponent<ShaderController>();
    sc->shader = shader;
    sc->size = 3;
    driver.Step();
    auto made = image->material();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->shader(), shader);
    EXPECT_FLOAT_EQ(made->GetFloat("_Size"), 2);
    sc->size = -1;
    driver.Steps(2);
    // The same pointer after more steps shows that a changed size is written into the material
    // already made. A new material per change would fail here.
    EXPECT_EQ(image->material(), made);
    EXPECT_FLOAT_EQ(made->GetFloat("_Size"), 0);
    EXPECT_FLOAT_EQ(sc->size, -1);  // the field keeps its value

    // Without a shader, or without an image, nothing is made or written.
    auto bare = GameObject::Create("Bare", true);
    auto noShaderImage = bare->AddComponent<ui::Image>();
    bare->AddComponent<ShaderController>()->size = 1;
    GameObject::Create("NoImage", true)->AddComponent<ShaderController>()->shader = shader;
    driver.Steps(2);
    EXPECT_EQ(noShaderImage->material(), nullptr);
    // The image without a shader has no material of its own, so a stray write could land on the
    // default one. The missing property rules that out.
    EXPECT_FALSE(ui::Graphic::defaultGraphicMaterial()->HasProperty("_Size"));
}

// The panel's shader reference crosses from the "ui" bundle to the "shaders" bundle, so the latter
// is loaded first and held until the end of the test.
TEST(ShaderController, TemplatesReferToShadersAndCarryDictionaries) {
    FrameDriver driver;
    // Template documents name their components by string, so ShaderController and CMD360 have to
    // be registered before a template that uses them is loaded.
    Orv::RegisterPresentationTypes();
    auto shaders = LoadBundle(ShaderBundle());
    BundleWriter w("ui");
    w.AddJson(AssetKind::Template, "Panel",
              TemplateDoc(NodeDoc("Panel", {ComponentDoc("RectTransform"), ComponentDoc("Image"),
                                            ComponentDoc("ShaderController", {{"shader", AssetRef("blur", "shaders")},
                                                                              {"size", 1.5}}),
                                            ComponentDoc("CMD360", {{"dicInfo", {{"lat", "31.2"}, {"lon", "121.5"}}}})})));
    // Here "lat" is the number 31 where the good panel has the string "31.2". The dictionary takes
    // strings only, and one wrong value refuses the whole template.
    w.AddJson(AssetKind::Template, "Bad",
              TemplateDoc(NodeDoc("Bad", {ComponentDoc("CMD360", {{"dicInfo", {{"lat", 31}}}})})));
    auto bundle = LoadBundle(w);
    ASSERT_TRUE(bundle);
    auto panel = bundle->LoadAsset<GameObject>("Panel");
    ASSERT_TRUE(panel);
    auto copy = Instantiate(panel);
    auto sc = copy->GetComponent<ShaderController>();
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->shader, Shader::Find("UI/UIGaussianBlurLayer"));
    auto cmd = copy->GetComponent<CMD360>();
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->dicInfo.size(), 2u);
    EXPECT_EQ(cmd->dicInfo.at("lon"), "121.5");
    driver.Step();
    // 1.5 lies inside the clamped range and arrives unchanged, which also shows that the
    // template's size and shader reached the copy's controller.
    EXPECT_FLOAT_EQ(copy->GetComponent<ui::Image>()->material()->GetFloat("_Size"), 1.5f);

    // The capture starts only now, so the mention of dicInfo comes from loading "Bad" and not from
    // the good panel.
    LogCapture log;
    EXPECT_EQ(bundle->LoadAsset<GameObject>("Bad"), nullptr);
    EXPECT_TRUE(log.Contains("dicInfo"));
}

}  // namespace
