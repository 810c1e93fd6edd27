// The template helpers of the UI: colour effects on vertices, sorting helpers and the grey
// switch's defaults.
#include <gtest/gtest.h>

#include <vector>

#include "FrameDriver.h"
#include "LogCapture.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "widgets/Grey.h"
#include "widgets/UiEffects.h"

using namespace Orv;
using engine::ui::Color32;
using engine::ui::UIVertex;

namespace {

// googletest builds a new fixture object for each test, so the frame driver starts fresh and
// already exists when SetUp registers the effect types.
class UiEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterUiEffectTypes(); }
    testsupport::FrameDriver driver;
};

UIVertex V(float x, float y, Color32 c) { return {{x, y, 0}, c, {0, 0}}; }

}  // namespace

// A channel from 0 to 1 is scaled by 255 before rounding. 2.5 goes down to 2 and 3.5 up to 4,
// where rounding halves up would give 3 and 4. Inputs outside the range are clamped, so -1 ends at
// 0 and 2 at 255.
TEST_F(UiEffectsTest, ChannelsRoundHalvesToEven) {
    EXPECT_EQ(ToByteEven(0.5f), 128);  // 127.5 -> 128 (even)
    EXPECT_EQ(ToByteEven(2.5f / 255), 2);
    EXPECT_EQ(ToByteEven(3.5f / 255), 4);
    EXPECT_EQ(ToByteEven(-1), 0);
    EXPECT_EQ(ToByteEven(2), 255);
}

TEST_F(UiEffectsTest, BlendModesChangeRgbAndKeepAlpha) {
    struct Case {
        BlendColor::BLEND_MODE mode;
        Color32 in;
        Color32 out;
    };
    // The blend colour is never set here, so the results rest on the component's default, a half
    // on the three colour channels. Subtractive on 255 gives 255 - 127.5 = 127.5, rounded to 128,
    // while 100 - 127.5 falls below zero and stops at 0. Multiply halves 255 to 128 and leaves 0
    // alone.
    const std::vector<Case> cases = {
        {BlendColor::BLEND_MODE::Additive, {255, 255, 255, 40}, {255, 255, 255, 40}},
        {BlendColor::BLEND_MODE::Additive, {0, 0, 0, 255}, {128, 128, 128, 255}},
        {BlendColor::BLEND_MODE::Multiply, {255, 0, 255, 9}, {128, 0, 128, 9}},
        {BlendColor::BLEND_MODE::Subtractive, {255, 100, 0, 200}, {128, 0, 0, 200}},
        {BlendColor::BLEND_MODE::Override, {1, 2, 3, 4}, {128, 128, 128, 4}},
    };
    auto blend = engine::GameObject::Create("B", true)->AddComponent<BlendColor>();
    for (const Case& c : cases) {
        blend->blendMode = c.mode;
        // ModifyVertices writes into the vector it is given, so each case needs a new one.
        std::vector<UIVertex> v{V(0, 0, c.in)};
        blend->ModifyVertices(v);
        EXPECT_EQ(v[0].color, c.out) << static_cast<int>(c.mode);
    }
}

TEST_F(UiEffectsTest, GradientsFollowTheExtentWithTheOrigin) {
    auto g = engine::GameObject::Create("G", true)->AddComponent<GradientColor>();
    g->direction = GradientColor::DIRECTION::Vertical;
    g->colorTop = {1, 0, 0, 1};
    g->colorBottom = {0, 0, 1, 1};
    const Color32 white{255, 255, 255, 77};
    // The heights run from -20 to 20: the first vertex has fraction 0 and takes the bottom blue,
    // the second has fraction 1 and takes the top red.
    std::vector<UIVertex> quad{V(-50, -20, white), V(-50, 20, white), V(50, 20, white), V(50, -20, white)};
    g->ModifyVertices(quad);
    EXPECT_EQ(quad[0].color, (Color32{0, 0, 255, 77}));
    EXPECT_EQ(quad[1].color, (Color32{255, 0, 0, 77}));
    g->direction = GradientColor::DIRECTION::Horizontal;
    std::vector<UIVertex> flat{V(0, 0, white), V(0, 0, white)};  // a zero extent: fraction 0
    g->ModifyVertices(flat);
    // The left and right colours keep their defaults; fraction 0 gives the left one, red.
    EXPECT_EQ(flat[0].color, (Color32{255, 0, 0, 77}));
    g->direction = GradientColor::DIRECTION::Both;
    // With the origin included both axes run from 0 to 100, which puts this vertex at fraction 1
    // on each. Red times blue leaves no channel above 0.
    std::vector<UIVertex> corner{V(100, 100, white)};  // the origin widens the extent
    g->ModifyVertices(corner);
    EXPECT_EQ(corner[0].color, (Color32{0, 0, 0, 77}));  // top red x right blue
}

TEST_F(UiEffectsTest, UIDepthSortsItsCanvasOrItsRenderersOnce) {
    auto ui = engine::GameObject::Create("Ui", true);
    auto depth = ui->AddComponent<UIDepth>();
    // The order is set after AddComponent, so it has to be picked up by the frame step below and
    // not while the component is being added.
    depth->order = 42;
    auto world = engine::GameObject::Create("World");
    auto r1 = world->AddComponent<engine::SpriteRenderer>();
    auto child = engine::GameObject::Create("Child");
    child->transform()->SetParent(world->transform());
    auto r2 = child->AddComponent<engine::MeshRenderer>();
    auto d2 = world->AddComponent<UIDepth>();
    // With isUI off the order goes to the renderers on the object and below it, which is why the
    // child's mesh renderer also ends at 7.
    d2->isUI = false;
    d2->order = 7;
    driver.Step();
    ASSERT_TRUE(ui->GetComponent<engine::Canvas>());
    EXPECT_TRUE(ui->GetComponent<engine::Canvas>()->overrideSorting);
    EXPECT_EQ(ui->GetComponent<engine::Canvas>()->sortingOrder, 42);
    EXPECT_EQ(r1->sortingOrder, 7);
    EXPECT_EQ(r2->sortingOrder, 7);
}

TEST_F(UiEffectsTest, AutoOrderInLayerAddsTheCanvasOrderAndGoes) {
    auto root = engine::GameObject::Create("Root", true);
    root->AddComponent<engine::Canvas>()->sortingOrder = 100;
    // Mid has no canvas, so the search for one has to climb past it to Root. The renderer's own 3
    // is then added to the canvas's 100.
    auto mid = engine::CreateChild(root, "Mid", true);
    auto fx = engine::CreateChild(mid, "Fx", true);
    auto renderer = fx->AddComponent<engine::MeshRenderer>();
    renderer->sortingOrder = 3;
    fx->AddComponent<AutoOrderInLayer>();
    auto bare = engine::CreateChild(root, "Bare", true);
    bare->AddComponent<AutoOrderInLayer>();
    testsupport::LogCapture logs;
    driver.Steps(2);
    EXPECT_EQ(renderer->sortingOrder, 103);
    EXPECT_EQ(fx->GetComponent<AutoOrderInLayer>(), nullptr);
    EXPECT_EQ(bare->GetComponent<AutoOrderInLayer>(), nullptr);
    EXPECT_TRUE(logs.Contains("has no renderer"));
}

TEST_F(UiEffectsTest, GreyStartsGreyAndTakesOnlyActiveImages) {
    auto root = engine::GameObject::Create("Panel", true);
    auto img = root->AddComponent<engine::ui::Image>();
    auto hidden = engine::CreateChild(root, "Hidden", true);
    auto hiddenImg = hidden->AddComponent<engine::ui::Image>();
    // Switched off before Grey is added, so the image is inactive whenever Grey collects its
    // images.
    hidden->SetActive(false);
    auto tmpl = std::make_shared<engine::Material>("Grey");
    auto grey = root->AddComponent<Grey>();  // wakes at once: no material yet
    EXPECT_TRUE(grey->GetIsGrey());
    grey->greyMats = tmpl;
    // The switch already reads grey, yet this call must still apply the material, because none was
    // there at wake-up. An early return on an unchanged value would break this.
    grey->SetGrey(true);
    EXPECT_EQ(img->material(), tmpl);
    EXPECT_EQ(hiddenImg->material(), nullptr);
    grey->SetGrey(false);
    EXPECT_FALSE(grey->GetIsGrey());
    EXPECT_EQ(img->material(), nullptr);
}
