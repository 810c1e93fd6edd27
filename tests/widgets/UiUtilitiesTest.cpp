// The UI utilities: the radar chart's mesh and its refusals, the UI factory from scripts, the
// mesh builder, canvas scale factors and raycasts through clip masks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "LogCapture.h"
#include "ScriptApp.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Screen.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "widgets/UIDrawRadar.h"
#include "widgets/UIRoot2d.h"
#include "widgets/UiEffects.h"

using engine::Vector2;
using engine::ui::Color32;
using engine::ui::MeshBuilder;
using engine::ui::UIVertex;

namespace {

// Runs on the script application fixture, so the same objects can be driven from C++ and, through
// Set and app->Run, from Lua.
class UiUtilities : public testsupport::ScriptAppTest {
protected:
    // A radar with `axes` end points at distance 100, evenly round the centre.
    std::shared_ptr<UIDrawRadar> Radar(int axes) {
        auto go = engine::GameObject::Create("Radar", true);
        // The radar reshapes the mesh of a graphic on its own object, so the image is added to
        // supply one.
        go->AddComponent<engine::ui::Image>();
        auto radar = go->AddComponent<UIDrawRadar>();
        for (int i = 0; i < axes; ++i) {
            auto p = engine::CreateChild(go, "p" + std::to_string(i), true);
            auto rt = std::static_pointer_cast<engine::RectTransform>(p->transform());
            // The first axis points along +x and the others follow at equal angles. With five axes
            // the step is 72 degrees, which puts p1 at about (30.9, 95.1).
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(axes);
            rt->SetAnchoredPosition({100 * std::cos(a), 100 * std::sin(a)});
            // The order of the end points is the order in which limits and values are matched to
            // axes.
            radar->maxPoints.push_back(rt);
        }
        return radar;
    }
    // Distance from the centre, which lets the tests check an axis's share without caring about
    // its angle.
    static float Length(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

}  // namespace

TEST_F(UiUtilities, RadarPointsLieAtTheirShareOfEachAxisAndTheFanCloses) {
    auto radar = Radar(5);
    radar->meshColor = {1, 0, 0, 0.5f};
    // Each point lies at value / limit of its axis: 5 of 10 on a length of 100 gives 50, and 0 of
    // 10 falls on the centre.
    radar->UpdateDate({10, 10, 10, 10, 10}, {5, 10, 0, 10, 5});
    // One vertex is the centre, at index 0, and the other five belong to the axes, so axis i is
    // vertex i + 1.
    ASSERT_EQ(radar->vertexes.size(), 6u);
    const float expected[] = {0, 50, 100, 0, 100, 50};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(Length(radar->vertexes[i]), expected[i], 1e-3) << i;
    auto graphic = radar->GetComponent<engine::ui::Graphic>();
    graphic->Rebuild();
    ASSERT_EQ(graphic->mesh().size(), 6u);
    // Half alpha is 127.5 and rounds to 128.
    EXPECT_EQ(graphic->mesh()[1].color, (Color32{255, 0, 0, 128}));
    // Every triangle starts at the centre. The last one runs from vertex 5 back to 1; without it
    // the shape would have a gap between the last axis and the first.
    EXPECT_EQ(graphic->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 1}));
}

TEST_F(UiUtilities, RadarRefusesOtherCountsAndCentresPointsItCannotPlace) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto radar = Radar(3);
    radar->UpdateDate({1, 1, 1}, {1, 1, 1});
    // A copy, so it still shows the state before the refused calls.
    const auto before = radar->vertexes;
    struct Case {
        std::vector<float> limits, values;
    } refused[] = {{{1, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 1}}, {{1, 1, 1, 1}, {1, 1, 1, 1}}, {{}, {}}};
    // Limits and values must both match the three end points. Agreeing with each other is not
    // enough, as the case of four and four and the empty case show. The checks come before any
    // write, so a refused call leaves the earlier points and values in place.
    for (const Case& c : refused) {
        EXPECT_THROW(radar->UpdateDate(c.limits, c.values), std::invalid_argument);
        EXPECT_EQ(radar->vertexes.size(), before.size());
        EXPECT_EQ(radar->values, (std::vector<float>{1, 1, 1}));
    }
    // Now the end points, limits and values all agree at four, so what stands against the call is
    // the set of points kept from the first one: the centre and three axes.
    radar->maxPoints.push_back(radar->maxPoints[0]);  // four axes against the first call's three
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand, and FAIL covers
    // the case where nothing is thrown.
    try {
        radar->UpdateDate({1, 1, 1, 1}, {1, 1, 1, 1});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("4 points"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("4 axis end points, 4 limits and 4 values"), std::string::npos) << e.what();
    }
    // Back to three axes, or the next call would be refused for its count before reaching the
    // values under test.
    radar->maxPoints.pop_back();
    // 1 / 0 is infinite and NaN / 2 is NaN, and neither gives a position. Those points go to the
    // centre, since a single non-finite vertex would spoil the triangles that use it.
    radar->UpdateDate({0, inf, 2}, {1, 1, nan});  // no place on axes 0 and 2; axis 1 at 1/inf = 0
    for (const auto& p : radar->vertexes) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_EQ(Length(radar->vertexes[1]), 0);
    EXPECT_EQ(Length(radar->vertexes[3]), 0);
}

// UpdateDate is never called here, so the radar has no points and must leave the four vertices and
// two triangles of the quad as they are.
TEST_F(UiUtilities, ARadarWithoutPointsKeepsTheGraphicsOwnMesh) {
    auto radar = Radar(4);
    auto graphic = radar->GetComponent<engine::ui::Graphic>();
    graphic->Rebuild();
    EXPECT_EQ(graphic->mesh().size(), 4u);  // the image's quad
    EXPECT_EQ(graphic->triangles().size(), 6u);
}

TEST_F(UiUtilities, TheMeshBuilderStreamsTrianglesAndChecksIndices) {
    MeshBuilder m;
    m.AddQuad({0, 0, 10, 10}, {1, 2, 3, 4});
    EXPECT_EQ(m.currentVertCount(), 4);
    EXPECT_EQ(m.currentIndexCount(), 6);
    // The quad has vertices 0 to 3, so 4 is the first index past the end. The refused calls must
    // leave the mesh unchanged: the stream below still holds two triangles.
    EXPECT_THROW(m.AddTriangle(0, 1, 4), std::out_of_range);
    EXPECT_THROW(m.SetUIVertex({}, 4), std::out_of_range);
    std::vector<UIVertex> stream;
    // The stream writes out three full vertices for each triangle, so the quad's four shared
    // vertices become six.
    m.GetUIVertexStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[2].position.x, 10);
    EXPECT_EQ(stream[4].position.y, 10);
    // Five vertices remain, one whole triangle and two left over, so three are added back.
    stream.pop_back();  // a part triangle at the end is left out
    // Cleared first, so that the new vertices are numbered from 0.
    m.Clear();
    m.AddUIVertexTriangleStream(stream);
    EXPECT_EQ(m.currentVertCount(), 3);
    EXPECT_EQ(m.indices(), (std::vector<int>{0, 1, 2}));
}

TEST_F(UiUtilities, ColourEffectsReplaceTheMeshWithTheirStream) {
    auto go = engine::GameObject::Create("Tinted", true);
    auto image = go->AddComponent<engine::ui::Image>();
    auto blend = go->AddComponent<Orv::BlendColor>();
    blend->blendMode = Orv::BlendColor::BLEND_MODE::Override;
    image->Rebuild();
    // The effect works on a triangle stream, in which no vertex is shared. The quad therefore
    // grows from four vertices to six, and its indices simply count up from 0 to 5.
    ASSERT_EQ(image->mesh().size(), 6u);  // two triangles of three vertices each
    for (const auto& v : image->mesh()) EXPECT_EQ(v.color, (Color32{128, 128, 128, 255}));
    EXPECT_EQ(image->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(UiUtilities, CanvasScaleFactorsFollowTheScaler) {
    // Against the 800 x 600 reference this screen is 2 times as wide and 1.5 times as high, and
    // the expected factors below come from those two ratios.
    engine::Screen::SetResolution(1600, 900);
    auto go = engine::GameObject::Create("Canvas", true);
    auto canvas = go->AddComponent<engine::Canvas>();
    // Without a scaler the factor is 1.
    EXPECT_EQ(canvas->scaleFactor(), 1);
    auto scaler = go->AddComponent<engine::CanvasScaler>();
    using Mode = engine::CanvasScaler::ScaleMode;
    using Match = engine::CanvasScaler::ScreenMatchMode;
    // A match of 0 takes the width ratio and 1 the height ratio. At 0.5 they are blended as
    // powers, 2^0.5 * 1.5^0.5 = sqrt(3), about 1.732, and not averaged to 1.75. Expand takes the
    // smaller ratio and Shrink the larger. A reference width of 0 has no ratio, so the factor
    // falls back to 1.
    struct Case {
        Mode mode;
        Match match;
        float k;
        Vector2 reference;
        float expected;
    } cases[] = {
        {Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, {800, 600}, 1},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, {800, 600}, 2},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1, {800, 600}, 1.5f},
        {Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, {800, 600}, std::sqrt(3.0f)},
        {Mode::ScaleWithScreenSize, Match::Expand, 0, {800, 600}, 1.5f},
        {Mode::ScaleWithScreenSize, Match::Shrink, 0, {800, 600}, 2},
        {Mode::ScaleWithScreenSize, Match::Expand, 0, {0, 600}, 1},
    };
    // One scaler is rewritten for every case and no frame runs in between, so scaleFactor has to
    // follow the scaler's current fields and cannot rely on a value worked out earlier.
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->screenMatchMode = c.match;
        scaler->matchWidthOrHeight = c.k;
        scaler->referenceResolution = c.reference;
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5) << static_cast<int>(c.mode) << " " << c.k;
    }
}

TEST_F(UiUtilities, RaycastsHitTheTopGraphicAndMissOutsideAClipMask) {
    auto root = engine::GameObject::Create("Canvas", true);
    root->AddComponent<engine::Canvas>();
    auto caster = root->AddComponent<engine::ui::GraphicRaycaster>();
    auto back = engine::CreateChild(root, "Back", true);
    std::static_pointer_cast<engine::RectTransform>(back->transform())->sizeDelta = {400, 400};
    auto backImage = back->AddComponent<engine::ui::Image>();
    auto mask = engine::CreateChild(root, "Mask", true);
    std::static_pointer_cast<engine::RectTransform>(mask->transform())->sizeDelta = {100, 100};
    // The mask object has a clip but no graphic, so it limits its child without appearing among
    // the hits.
    mask->AddComponent<engine::ui::RectClip>();
    auto wide = engine::CreateChild(mask, "Wide", true);
    std::static_pointer_cast<engine::RectTransform>(wide->transform())->sizeDelta = {300, 300};
    auto wideImage = wide->AddComponent<engine::ui::Image>();
    using Hits = std::vector<std::shared_ptr<engine::ui::Graphic>>;
    // Hits come topmost first. Wide sits under Mask, which was created after Back, so it lies in
    // front.
    EXPECT_EQ(caster->Raycast({10, 10}), (Hits{wideImage, backImage}));
    // Wide reaches 150 to each side of the centre but its mask only 50, so at 120 the hit falls
    // through to Back, which reaches 200.
    EXPECT_EQ(caster->Raycast({120, 0}), (Hits{backImage}));  // inside the child, outside its mask
    // A graphic that is no raycast target does not block what lies behind it.
    wideImage->raycastTarget = false;
    EXPECT_EQ(caster->Raycast({10, 10}), (Hits{backImage}));
    EXPECT_TRUE(caster->Raycast({500, 0}).empty());
}

TEST_F(UiUtilities, ScriptsBuildImagesButtonsMasksCanvasesAndSpriteRenderers) {
    engine::Screen::SetResolution(1600, 900);
    auto ui = engine::GameObject::Create("UIRoot", true);
    ui->AddComponent<Orv::UIRoot2d>();
    auto layer = engine::CreateChild(ui, "rootLayer", true);
    auto rootCanvas = layer->AddComponent<engine::Canvas>();
    auto scaler = layer->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {800, 600};
    // The script finds the layer through the UIRoot2d instance, so this has to be set before it
    // runs.
    Orv::UIRoot2d::GetInstance()->rootLayer = layer;
    auto bare = engine::GameObject::Create("Bare", true);
    Set("bare", bare->transform());
    // Without a parent argument the image stays at the top of the hierarchy. Both buttons have
    // alpha 0, but only Plain has all four channels at zero, and the checks below depend on that
    // difference. The call to CreateImage without a position must raise a script error, which
    // pcall catches.
    app->Run(R"(
        local H = Orv.UIHelper
        local size, a0, a1, pivot = Vector2.New(50, 20), Vector2.New(0, 0), Vector2.New(1, 1), Vector2.New(0.5, 0.5)
        local pos = Vector3.New(3, 4, 5)
        img = H.CreateImage("Img", Color.New(1, 0, 0, 1), size, a0, a1, pivot, pos)
        assert(img.transform.parent == nil)
        local root = Orv.UIRoot2d and nil
        panel = H.CreateCanvas("Panel", UIRoot2d.GetInstance().rootLayer.transform)
        child = H.CreateImage("Child", Color.New(0, 1, 0, 1), size, a0, a1, pivot, pos, panel.transform)
        assert(child.transform.parent == panel.transform)
        assert(child.transform.localPosition.z == 5)
        plain = H.CreateButton("Plain", Color.New(0, 0, 0, 0), size, a0, a1, pivot, pos)
        clear = H.CreateButton("Clear", Color.New(1, 1, 1, 0), size, a0, a1, pivot, pos)
        mask = H.CreateMask("Mask", size, a0, a1, pivot, pos, panel.transform)
        sprite = H.CreateSpriteRenderer("Sprite", panel.transform, nil)
        local ok = pcall(function() return H.CreateImage("Bad", Color.New(1, 1, 1, 1), size, a0, a1, pivot) end)
        assert(not ok, "six arguments are refused")
        assert(H.New() ~= nil)
    )");
    auto layerRect = std::static_pointer_cast<engine::RectTransform>(layer->transform());
    // The scaler's match setting is left alone, so the width ratio 1600 / 800 = 2 applies.
    // CreateCanvas sizes the root layer in canvas units, the screen size divided by that factor.
    EXPECT_NEAR(layerRect->sizeDelta.x, 800, 1e-3);  // 1600 x 900 pixels at a scale of 2
    EXPECT_NEAR(layerRect->sizeDelta.y, 450, 1e-3);
    auto panel = app->Eval<std::shared_ptr<engine::Canvas>>("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->gameObject()->layer, engine::LayerMask::NameToLayer("UI"));
    EXPECT_TRUE(panel->additionalShaderChannels & engine::Canvas::TexCoord1);
    EXPECT_TRUE(panel->GetComponent<engine::ui::GraphicRaycaster>());
    auto panelRect = std::static_pointer_cast<engine::RectTransform>(panel->transform());
    // Anchors stretched to the parent's corners with a size delta of zero make the panel fill its
    // parent at whatever size that has.
    EXPECT_EQ(panelRect->anchorMax, (Vector2{1, 1}));
    EXPECT_EQ(panelRect->sizeDelta, (Vector2{0, 0}));
    auto plain = app->Eval<std::shared_ptr<engine::ui::Button>>("plain");
    // An entirely zero colour means a button without an image, and with nothing to tint its
    // transition is None. White with alpha 0 still gets an image and the colour tint.
    EXPECT_FALSE(plain->GetComponent<engine::ui::Image>());
    EXPECT_EQ(plain->transition, engine::ui::Selectable::Transition::None);
    auto clear = app->Eval<std::shared_ptr<engine::ui::Button>>("clear");
    ASSERT_TRUE(clear->GetComponent<engine::ui::Image>());
    EXPECT_EQ(clear->transition, engine::ui::Selectable::Transition::ColorTint);
    EXPECT_TRUE(app->Eval<std::shared_ptr<engine::GameObject>>("mask")->GetComponent<engine::ui::RectClip>());
    auto sprite = app->Eval<std::shared_ptr<engine::GameObject>>("sprite");
    EXPECT_EQ(sprite->transform()->localScale(), (engine::Vector3{100, 100, 100}));

    // Without a canvas on the root layer the sizing stops with an error.
    engine::Object::DestroyImmediate(rootCanvas);
    // Capture starts after the canvas is destroyed, so the message can only come from the call
    // that follows.
    testsupport::LogCapture logs;
    app->Run(R"(Orv.UIHelper.CreateCanvas("Second", UIRoot2d.GetInstance().rootLayer.transform))");
    EXPECT_TRUE(logs.Contains("has no canvas"));
}

TEST_F(UiUtilities, ScriptsDriveTheRadarAndReadTheMeshTheyMade) {
    Set("radar", Radar(5));
    // The mesh is filled by calling ModifyMesh directly on an empty builder: the centre and five
    // axes make 6 vertices, and five triangles make 15 indices. The C++ exception for wrong counts
    // must arrive as a Lua error with its message intact, and Refresh must still work after it.
    app->Run(R"(
        radar.meshColor = Color.New(0, 0, 1, 1)
        radar:UpdateDate({10, 10, 10, 10, 10}, {5, 10, 0, 10, 5})
        local mesh = Engine.UI.MeshBuilder.New()
        radar:ModifyMesh(mesh)
        assert(mesh.currentVertCount == 6 and mesh.currentIndexCount == 15)
        local ok, err = pcall(function() radar:UpdateDate({1, 1}, {1, 1}) end)
        assert(not ok and string.find(err, "2 limits", 1, true), err)
        radar:Refresh()
    )");
}
