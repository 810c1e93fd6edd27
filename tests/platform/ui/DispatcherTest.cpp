// The dispatcher's raycasts: every hit front first, canvas groups that let raycasts through,
// an image's alpha threshold, and what the pointer record says of the current hit and cameras.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace engine::ui;

namespace {

std::shared_ptr<GameObject> Panel(const std::string& name, const Vector2& centre,
                                  const std::shared_ptr<GameObject>& parent = nullptr) {
    auto go = GameObject::Create(name, true);
    auto rt = std::static_pointer_cast<RectTransform>(go->transform());
    if (parent) rt->SetParent(parent->transform(), false);
    rt->sizeDelta = {100, 100};
    rt->SetAnchoredPosition(centre);
    go->AddComponent<Image>();
    return go;
}

std::vector<std::string> Names(const std::vector<RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.gameObject->GetName() + "#" + std::to_string(h.index));
    return out;
}

}  // namespace

TEST(Dispatcher, RaycastAllListsHitsFrontFirstAndSkipsGroupsThatLetRaycastsThrough) {
    testsupport::FrameDriver frames;
    auto back = Panel("Back", {0, 0});
    auto group = Panel("Group", {0, 0});
    auto child = Panel("Child", {10, 0}, group);
    auto front = Panel("Front", {20, 0});
    EXPECT_EQ(Names(UIInput::RaycastAll({15, 0})), (std::vector<std::string>{"Front#0", "Child#1", "Group#2", "Back#3"}));
    EXPECT_EQ(UIInput::RaycastAt({15, 0}), front);
    struct Case {
        bool blocks;
        bool childIgnoresParents;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {true, false, {"Front#0", "Child#1", "Group#2", "Back#3"}},
        {false, false, {"Front#0", "Back#1"}},
        // A child group that ignores its parents' groups is hit again.
        {false, true, {"Front#0", "Child#1", "Back#2"}},
    };
    auto g = group->AddComponent<CanvasGroup>();
    auto own = child->AddComponent<CanvasGroup>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << c.childIgnoresParents);
        g->blocksRaycasts = c.blocks;
        own->ignoreParentGroups = c.childIgnoresParents;
        EXPECT_EQ(Names(UIInput::RaycastAll({15, 0})), c.hits);
    }
    // A disabled group has no say.
    g->SetEnabled(false);
    own->ignoreParentGroups = false;
    EXPECT_EQ(UIInput::RaycastAll({15, 0}).size(), 4u);
    g->SetEnabled(true);
    g->alpha = 0.5f;
    own->alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(*child->transform()), 0.25f);
    EXPECT_TRUE(UIInput::RaycastAll({500, 500}).empty());
}

TEST(Dispatcher, AClipMaskCutsPointerHitsOutsideItsRectangle) {
    testsupport::FrameDriver frames;
    // A 100 x 100 mask at the origin holding a wide list row that sticks out to its right.
    auto root = GameObject::Create("Root", true);
    auto mask = Panel("Mask", {0, 0}, root);
    auto clip = mask->AddComponent<RectClip>();
    auto row = Panel("Row", {0, 0}, mask);
    std::static_pointer_cast<RectTransform>(row->transform())->sizeDelta = {300, 20};
    auto behind = Panel("Behind", {120, 0});
    int clicks = 0;
    row->AddComponent<Button>()->onClick->AddListener(std::function<void()>([&] { ++clicks; }));
    struct Case {
        const char* name;
        Vector2 at;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"inside the mask", {10, 0}, {"Row#0", "Mask#1"}},
        // The row's own rectangle holds the point, the mask's does not: only what lies outside
        // the mask is hit.
        {"outside the mask", {120, 0}, {"Behind#0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(UIInput::RaycastAll(c.at)), c.hits);
    }
    // A click outside the mask misses the row; inside it reaches it.
    UIInput::PressAt({120, 0});
    UIInput::ReleaseAt({120, 0});
    EXPECT_EQ(clicks, 0);
    UIInput::PressAt({10, 0});
    UIInput::ReleaseAt({10, 0});
    EXPECT_EQ(clicks, 1);
    // A disabled mask cuts nothing; a raycaster below the mask stops the search for masks at its
    // own object, as its own raycasts do.
    clip->SetEnabled(false);
    EXPECT_EQ(Names(UIInput::RaycastAll({120, 0})), (std::vector<std::string>{"Behind#0", "Row#1"}));
    clip->SetEnabled(true);
    row->AddComponent<GraphicRaycaster>();
    EXPECT_EQ(Names(UIInput::RaycastAll({120, 0})), (std::vector<std::string>{"Behind#0", "Row#1"}));
}

TEST(Dispatcher, AnImagesAlphaThresholdTakesRaycastsOnlyWhereItsSpriteIsOpaqueEnough) {
    testsupport::FrameDriver frames;
    // A 2 x 2 texture: the top row opaque and half, the bottom row clear and opaque.
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->SetPixel(0, 0, {1, 1, 1, 1});
    tex->SetPixel(1, 0, {1, 1, 1, 0.5f});
    tex->SetPixel(0, 1, {1, 1, 1, 0});
    tex->SetPixel(1, 1, {1, 1, 1, 1});
    auto sprite = Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f});
    ASSERT_TRUE(sprite);
    auto go = Panel("Shape", {50, 50});
    auto image = go->GetComponent<Image>();
    image->SetSprite(sprite);
    struct Case {
        float threshold;
        Vector2 point;
        bool hit;
    };
    const Case cases[] = {
        {0, {10, 10}, true},      // no threshold: the clear corner too
        {0.1f, {10, 10}, false},  // bottom left: clear
        {0.1f, {90, 10}, true},   // bottom right: opaque
        {0.1f, {10, 90}, true},   // top left: opaque
        {0.6f, {90, 90}, false},  // top right: half
        {0.5f, {90, 90}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " at " << c.point.x << "," << c.point.y);
        image->alphaHitTestMinimumThreshold = c.threshold;
        EXPECT_EQ(UIInput::RaycastAt(c.point) == go, c.hit);
    }
    // Without a sprite the whole rectangle takes raycasts.
    image->SetSprite(nullptr);
    image->alphaHitTestMinimumThreshold = 0.9f;
    EXPECT_EQ(UIInput::RaycastAt({10, 10}), go);
}

TEST(Dispatcher, ThePointerRecordNamesTheCurrentHitAndTheCanvasCameras) {
    testsupport::FrameDriver frames;
    auto overlay = Panel("Overlay", {50, 50});
    // A camera canvas in the right half of the screen.
    Screen::SetResolution(1000, 500);
    auto camGo = GameObject::Create("Cam");
    camGo->transform()->SetPosition({0, 0, -10});
    auto cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->SetRect({0.5f, 0, 0.5f, 1});
    auto canvasGo = GameObject::Create("Canvas", true);
    auto canvas = canvasGo->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    auto inCamera = Panel("InCamera", {0, 0}, canvasGo);

    UIInput::PressAt({50, 50}, 4);
    auto e = UIInput::PointerData(4);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->pointerCurrentRaycast.gameObject, overlay);
    EXPECT_EQ(e->pointerPressRaycast.gameObject, overlay);
    EXPECT_EQ(e->pressEventCamera, nullptr);
    UIInput::MoveAt({750, 250}, 4);
    EXPECT_EQ(e->pointerCurrentRaycast.gameObject, inCamera);
    EXPECT_EQ(e->pointerCurrentRaycast.screenPosition, (Vector2{750, 250}));
    EXPECT_EQ(e->enterEventCamera, cam);
    EXPECT_EQ(e->pressEventCamera, nullptr);
    UIInput::ReleaseAt({750, 250}, 4);
    UIInput::PressAt({750, 250}, 4);
    EXPECT_EQ(e->pressEventCamera, cam);
    EXPECT_EQ(e->pointerPressRaycast.gameObject, inCamera);
}
