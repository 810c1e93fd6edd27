// The camera, the event system, finding components by type, rect transform offsets, and the
// screen's frame buffer read into textures and encoded as PNG.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "engine/Camera.h"
#include "engine/FrameBuffer.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TemplateReader.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIInput.h"

using namespace engine;
using namespace testsupport;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. A failed read is reported, but the caller still gets the null pointer.
std::shared_ptr<GameObject> ReadOrFail(const Json& doc) {
    std::string error;
    auto root = ReadTemplate(doc, nullptr, error);
    EXPECT_TRUE(root) << error;
    return root;
}

}  // namespace

TEST(Camera, ViewportIsClampedToTheScreenAndGivesPixelsAndAspect) {
    FrameDriver frames;
    Screen::SetResolution(2000, 1000);
    auto cam = GameObject::Create("Cam")->AddComponent<Camera>();
    EXPECT_FALSE(cam->orthographic);
    EXPECT_EQ(cam->rect(), (Rect{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // In pixels this is 0.25 * 2000 = 500, 0.1 * 1000 = 100, 0.5 * 2000 = 1000 and 0.8 * 1000 =
    // 800, so the aspect is 1000 / 800 = 1.25.
    cam->SetRect({0.25f, 0.1f, 0.5f, 0.8f});
    EXPECT_EQ(cam->pixelRect(), (Rect{500, 100, 1000, 800}));
    EXPECT_EQ(cam->pixelWidth(), 1000);
    EXPECT_FLOAT_EQ(cam->aspect(), 1.25f);
    // Beyond the screen, negative and not a number: what would be drawn.
    cam->SetRect({-0.5f, 0.5f, 1.0f, 2.0f});
    // The x range -0.5 to 0.5 is cut to 0 to 0.5, so the width shrinks to 0.5 instead of the rect
    // being shifted. The height of 2 is cut to the 0.5 left above y.
    EXPECT_EQ(cam->rect(), (Rect{0, 0.5f, 0.5f, 0.5f}));
    cam->SetRect({0.5f, 0.5f, -1.0f, std::nanf("")});
    // A negative width becomes 0, while a NaN height takes all the room left above y, here 0.5.
    // Zero width over a real height gives an aspect of 0.
    EXPECT_EQ(cam->rect(), (Rect{0.5f, 0.5f, 0, 0.5f}));
    EXPECT_FLOAT_EQ(cam->aspect(), 0.0f);
    // Starting at the top edge leaves a height of 0, and the aspect falls back to 1.
    cam->SetRect({0, 1, 1, 1});
    EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);  // no height: no division by zero
}

TEST(Camera, AllCamerasFollowEnablingActivationAndDestruction) {
    FrameDriver frames;
    auto a = GameObject::Create("A")->AddComponent<Camera>();
    auto b = GameObject::Create("B")->AddComponent<Camera>();
    EXPECT_EQ(Camera::allCameras(), (std::vector<std::shared_ptr<Camera>>{a, b}));
    a->SetEnabled(false);
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::allCamerasCount(), 0);
    b->gameObject()->SetActive(true);
    a->SetEnabled(true);
    // The list is in order of enabling, not of creation: b came back first, so it now stands
    // before a.
    EXPECT_EQ(Camera::allCameras(), (std::vector<std::shared_ptr<Camera>>{b, a}));
    Object::DestroyImmediate(b->gameObject());
    EXPECT_EQ(Camera::allCameras(), (std::vector<std::shared_ptr<Camera>>{a}));
}

TEST(Camera, TemplatesCarryCamerasEventSystemsScalersAndRectOffsets) {
    FrameDriver frames;
    // The Panel's anchors stretch over its whole parent, so its offsets are insets from the edges:
    // 10 and 20 at the lower corner, -10 and -20 at the upper.
    auto root = ReadOrFail(TemplateDoc(
        NodeDoc("Root", {ComponentDoc("Camera", {{"orthographic", true},
                                                  {"orthographicSize", 3.75},
                                                  {"farClipPlane", 500},
                                                  {"clearFlags", "Depth"},
                                                  {"rect", {0.1, 0, 0.8, 1}}}),
                         ComponentDoc("EventSystem", {{"pixelDragThreshold", 5}}),
                         ComponentDoc("CanvasScaler", {{"referencePixelsPerUnit", 50}})},
        Json::array({NodeDoc("Panel", Json::array({ComponentDoc("RectTransform", {{"offsetMin", {10, 20}},
                                                          {"offsetMax", {-10, -20}},
                                                          {"anchorMin", {0, 0}},
                                                          {"anchorMax", {1, 1}}})}))}))));
    ASSERT_TRUE(root);
    // The checks run on an instantiated copy, so each field has to survive both the reading of the
    // template and the copying.
    auto copy = Instantiate(root);
    auto cam = copy->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 3.75f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 500);
    EXPECT_EQ(cam->clearFlags, Camera::ClearFlags::Depth);
    EXPECT_EQ(cam->rect(), (Rect{0.1f, 0, 0.8f, 1}));
    EXPECT_EQ(copy->GetComponent<EventSystem>()->pixelDragThreshold, 5);
    EXPECT_FLOAT_EQ(copy->GetComponent<CanvasScaler>()->referencePixelsPerUnit, 50);
    // The dynamic cast gives null if the panel was built with a plain transform, and the assertion
    // below then stops the test.
    auto panel = std::dynamic_pointer_cast<RectTransform>(copy->transform()->Find("Panel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(panel->offsetMax(), (Vector2{-10, -20}));
}

TEST(RectTransform, OffsetsMoveOneCornerAndKeepTheOther) {
    FrameDriver frames;
    auto go = GameObject::Create("R", true);
    auto rect = std::static_pointer_cast<RectTransform>(go->transform());
    rect->pivot = {0.25f, 0.5f};
    rect->sizeDelta = {100, 40};
    rect->SetAnchoredPosition({10, 0});
    // The lower corner is position - pivot * size: 10 - 0.25 * 100 = -15 and 0 - 0.5 * 40 = -20.
    // Adding the size gives the upper corner, (85, 20).
    EXPECT_EQ(rect->offsetMin(), (Vector2{-15, -20}));
    EXPECT_EQ(rect->offsetMax(), (Vector2{85, 20}));
    // Moving the lower corner has to change both size and position, as the upper corner stays at
    // (85, 20). The size therefore becomes (85, 20) too.
    rect->SetOffsetMin({0, 0});
    EXPECT_EQ(rect->offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(rect->offsetMax(), (Vector2{85, 20}));
    EXPECT_EQ(rect->sizeDelta, (Vector2{85, 20}));
    // The new upper corner lies left of the lower one. The offsets are kept as given, which means
    // a negative width of -5, not a clamped one.
    rect->SetOffsetMax({-5, 8});
    EXPECT_EQ(rect->offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(rect->offsetMax(), (Vector2{-5, 8}));
    // The 2D and 3D positions share x and y, so setting one shows in the other.
    rect->SetAnchoredPosition3D({1, 2, 3});
    EXPECT_EQ(rect->anchoredPosition3D(), (Vector3{1, 2, 3}));
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{1, 2}));
}

TEST(FindObjectOfType, FirstActiveInCreationOrderSkippingTemplatesAndInactive) {
    FrameDriver frames;
    EXPECT_EQ(FindObjectOfType<Camera>(), nullptr);
    // The template has a camera and stays alive in this variable, yet the search must not find it.
    auto tmpl = ReadOrFail(TemplateDoc(NodeDoc("Tmpl", Json::array({ComponentDoc("Camera")}))));
    auto hidden = GameObject::Create("Hidden")->AddComponent<Camera>();
    hidden->gameObject()->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Camera>(), nullptr);
    auto parent = GameObject::Create("Parent");
    auto child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    auto second = child->AddComponent<Camera>();
    auto later = GameObject::Create("Later")->AddComponent<Camera>();
    // Both cameras are active, and the one created first wins although it sits on a child object.
    EXPECT_EQ(FindObjectOfType<Camera>(), second);
    parent->SetActive(false);
    // The child itself was not switched off, but an inactive parent makes it inactive too, so the
    // search moves on.
    EXPECT_EQ(FindObjectOfType<Camera>(), later);
    EXPECT_EQ(FindObjectOfType<Behaviour>(), later);  // by base class too
}

TEST(EventSystem, CurrentIsTheLastEnabledAndPointerOverFollowsTheDispatcher) {
    FrameDriver frames;
    EXPECT_EQ(EventSystem::current(), nullptr);
    auto a = GameObject::Create("A")->AddComponent<EventSystem>();
    auto b = GameObject::Create("B")->AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), b);
    // Disabling the current system hands the role back to the one enabled before it, instead of
    // leaving none.
    b->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), a);
    auto button = GameObject::Create("Button", true);
    EXPECT_FALSE(a->IsPointerOverGameObject(0));
    // The event system is asked by pointer id. Only pointer 0 is pressed, so pointer 3 stays over
    // nothing.
    ui::UIInput::Press(button, {5, 5}, 0);
    EXPECT_TRUE(a->IsPointerOverGameObject(0));
    EXPECT_FALSE(a->IsPointerOverGameObject(3));
    ui::UIInput::Release(button, {5, 5}, 0);  // touches leave on release
    EXPECT_FALSE(a->IsPointerOverGameObject(0));
    a->SetSelectedGameObject(button);
    EXPECT_EQ(a->currentSelectedGameObject(), button);
    // The test still holds the button, so the selection has to notice the destruction itself
    // rather than rely on the pointer expiring.
    Object::DestroyImmediate(button);
    EXPECT_EQ(a->currentSelectedGameObject(), nullptr);
}

TEST(FrameBuffer, HasTheScreenSizeAndReadsBackUprightInTextures) {
    Screen::SetResolution(4, 3);
    FrameBuffer::Clear(Color(0, 0, 0));
    EXPECT_EQ(FrameBuffer::width(), 4);
    EXPECT_EQ(FrameBuffer::Pixels().size(), 4u * 3 * 4);
    // Buffer rows count from the bottom, so y 2 is the top row of a screen 3 high.
    FrameBuffer::FillRect(0, 2, 4, 1, Color(1, 0, 0));  // the top row, as screen points count
    FrameBuffer::SetPixel(3, 0, Color(0, 0, 1));        // the bottom-right pixel
    FrameBuffer::SetPixel(9, 9, Color(1, 1, 1));        // outside: nothing
    EXPECT_EQ(FrameBuffer::GetPixel(1, 2), Color(1, 0, 0, 1));
    // A read outside the buffer gives opaque black, unlike a render texture, which gives
    // transparent black.
    EXPECT_EQ(FrameBuffer::GetPixel(-1, 0), Color(0, 0, 0, 1));

    Texture2D tex(4, 3, TextureFormat::RGB24);
    tex.ReadPixels({0, 0, 4, 3}, 0, 0);
    // Texture rows run from the top: the screen's top row is the texture's first.
    EXPECT_EQ(tex.GetPixel(0, 0), Color(1, 0, 0, 1));
    // Rows are flipped on the way: screen y 0 lands in texture row 3 - 1 - 0 = 2, and x stays the
    // same.
    EXPECT_EQ(tex.GetPixel(3, 2), Color(0, 0, 1, 1));
    EXPECT_EQ(tex.GetPixel(0, 2), Color(0, 0, 0, 1));  // opaque: no alpha in RGB24

    // A block clipped on every side: of the screen's x 2..5 and y -1..1 asked for at (-1, 0),
    // only the screen pixel (3, 0) lands, at (0, 1) from the texture's bottom: its top row.
    Texture2D part(2, 2);
    part.ReadPixels({2, -1, 4, 3}, -1, 0);
    EXPECT_EQ(part.GetPixel(0, 0), Color(0, 0, 1, 1));
    // Pixels that no screen pixel reached keep the texture's initial transparent black.
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(part.GetPixel(x, y), Color(0, 0, 0, 0));

    // A new screen size gives a new black buffer.
    Screen::SetResolution(2, 2);
    // The old buffer had 4 * 3 * 4 = 48 bytes and the new one has 2 * 2 * 4 = 16, with nothing of
    // the red row left.
    EXPECT_EQ(FrameBuffer::Pixels().size(), 2u * 2 * 4);
    EXPECT_EQ(FrameBuffer::GetPixel(0, 1), Color(0, 0, 0, 1));
}

TEST(FrameBuffer, Rgb24TexturesEncodeAsRgbPngAndOthersKeepAlpha) {
    Screen::SetResolution(3, 2);
    // Each pixel gets a colour from its position: red 0, 0.5, 1 across and green 0, 1 upwards. A
    // flipped or mirrored image would therefore change the corners.
    FrameBuffer::Fill([](int x, int y) { return Color(x / 2.0f, y, 0.5f); });
    Texture2D rgb(3, 2, TextureFormat::RGB24);
    rgb.ReadPixels({0, 0, 3, 2}, 0, 0);
    const auto png = rgb.EncodeToPNG();
    // Guards the index below. Byte 25 follows the 8-byte signature, 8 bytes of chunk length and
    // type, 8 of width and height, and 1 of bit depth.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[25], 2);  // colour type: RGB
    Image back;
    std::string error;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), back, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    // Upright: the first decoded row is the screen's top row (y 1).
    const uint8_t topLeft[4] = {0, 255, 128, 255};
    // Screen pixel (2, 0) has red 1 and green 0. Blue 0.5 is stored as 128, and alpha decodes as
    // 255 because the file carries none.
    const uint8_t bottomRight[4] = {255, 0, 128, 255};
    EXPECT_TRUE(std::equal(topLeft, topLeft + 4, back.rgba.begin()));
    EXPECT_TRUE(std::equal(bottomRight, bottomRight + 4, back.rgba.end() - 4));

    Texture2D rgba(1, 1);
    rgba.SetPixel(0, 0, Color(1, 0, 0, 0.5f));
    const auto withAlpha = rgba.EncodeToPNG();
    EXPECT_EQ(withAlpha[25], 6);  // colour type: RGBA
    ASSERT_TRUE(DecodeImage(withAlpha.data(), withAlpha.size(), back, error));
    // Half alpha survives the round trip as 128, the rounded 127.5.
    EXPECT_EQ(back.rgba[3], 128);
}
